// The radio's control messages, the screen (screenshot, turning it, what is on it),
// waiting for a window, and the alarm program's window.
#include "platform/gdi/ImageCodec.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/Window.h"
#include "tools/phone/Command.h"
#include "tools/phone/ScreenClient.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tessaro::phone {
namespace {

namespace peer = window::peer;

// Shows a window handle, passed in as a number, in the form the messages below share: 65578
// becomes "0x1002a", and a null handle would read "0x0".
std::string hex(std::uintptr_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(v));
    return buf;
}

// How long `send` waits for the radio to finish handling a message it has received.
constexpr DWORD kSendWaitMs = 5000;

PhoneCommand send({"send", "send on|off|seekup|seekdown|close",
    "Sends a control message to the radio's window (class \"FM Radio\") and waits for it to be\n"
    "handled: on WM_TESSARO_ON (0x8066), off WM_TESSARO_OFF (0x8067), seekup WM_TESSARO_SEEKUP\n"
    "(0x8068), seekdown WM_TESSARO_SEEKDOWN (0x8069), close WM_CLOSE (0x0010, posted).\n"
    "When handling it opens a message box, or takes longer than 5 s, the command succeeds as\n"
    "soon as the radio has the message and says so; it never waits for a person to answer.\n"
    "Fails when the radio is not running, refuses the message or does not take it.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "send on|off|seekup|seekdown|close");
        struct Name {
            const char* word;
            UINT msg;
            const char* name;
        };
        static const Name names[] = {{"on", 0x8066, "WM_TESSARO_ON"},         {"off", 0x8067, "WM_TESSARO_OFF"},
                                     {"seekup", 0x8068, "WM_TESSARO_SEEKUP"}, {"seekdown", 0x8069, "WM_TESSARO_SEEKDOWN"},
                                     {"close", WM_CLOSE, "WM_CLOSE"}};
        const Name* n = nullptr;
        for (auto& c : names)
            if (args[0] == c.word) n = &c;
        if (!n) throw UsageError{"expected on, off, seekup, seekdown or close, not '" + args[0] + "'"};
        HWND radio = FindWindowW(L"FM Radio", nullptr);
        if (!radio) throw CommandFailed{"the radio is not running (no window of class \"FM Radio\")"};
        // WM_CLOSE is posted, so success means only that the message was queued; the window may
        // still be there when the command returns. `wait-window "FM Radio" --gone` waits for the
        // end. The other messages are sent and report how far they got.
        if (n->msg == WM_CLOSE) {
            if (!PostMessageW(radio, WM_CLOSE, 0, 0)) throw CommandFailed{"the radio's window did not take WM_CLOSE"};
        } else {
            const window::SendOutcome out = window::sendToOtherProgram(radio, n->msg, 0, 0, kSendWaitMs);
            if (out.delivery == window::SendOutcome::Refused) throw CommandFailed{"the radio's window refused the message"};
            if (out.delivery == window::SendOutcome::NotAnswered) throw CommandFailed{"the radio's window did not take the message"};
            // The radio has the message but is still busy with it, for instance behind a message
            // box. That counts as success, so only the wording differs from the line at the end,
            // which is for a message that was handled or posted.
            if (out.delivery == window::SendOutcome::Arrived) {
                std::printf("sent %s to window %s (the radio has it and has not finished: a box or dialog may wait for an answer)\n",
                            n->name, hex(reinterpret_cast<std::uintptr_t>(radio)).c_str());
                return 0;
            }
        }
        std::printf("sent %s to window %s\n", n->name, hex(reinterpret_cast<std::uintptr_t>(radio)).c_str());
        return 0;
    }});

PhoneCommand screenshot({"screenshot", "screenshot FILE.png",
    "Writes the whole screen as it is shown (top bar, client area, soft keys, any message box\n"
    "or pop-up menu) to FILE.png, 240x400 in portrait or 400x240 in landscape, once the\n"
    "program in front has finished painting.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "screenshot FILE.png");
        if (args[0].empty()) throw UsageError{"the file name is empty; usage: screenshot FILE.png"};
        std::string reply = askScreen(peer::kScreenshot, {});
        std::uint32_t w = 0, h = 0;
        // The reply is width, height (at offset 4) and then four bytes per pixel: 240x400 must be
        // 8 + 384000 = 384008 bytes. The limit of 4096 keeps the product small enough not to
        // overflow, and the exact size is what keeps the copy below inside the reply.
        if (!peer::unpack(reply, w) || !peer::unpack(reply, h, 4) || w == 0 || h == 0 || w > 4096 || h > 4096 ||
            reply.size() != 8 + static_cast<std::size_t>(w) * h * 4)
            throw CommandFailed{"the program sent a malformed screenshot"};
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(reply.data() + 8);
        std::vector<std::uint32_t> copy(pixels, pixels + static_cast<std::size_t>(w) * h);
        // errno may be 0 when the failure did not come from a system call; the reason is then left
        // out.
        if (!gdi::writePng(copy.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w), args[0]))
            throw CommandFailed{"cannot write " + args[0] + (errno ? std::string(": ") + std::strerror(errno) : "")};
        std::printf("wrote %s (%ux%u)\n", args[0].c_str(), w, h);
        return 0;
    }});

PhoneCommand rotate({"rotate", "rotate portrait|landscape|0|90|180|270",
    "Turns the phone's screen (portrait = 0, landscape = 90 degrees). The orientation is\n"
    "device state (HKLM\\System\\GDI\\Rotation \"Angle\"); every running program resizes its\n"
    "windows and gets WM_SETTINGCHANGE before this command returns.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "rotate portrait|landscape|0|90|180|270");
        // Has no initial value on purpose of the chain below: each branch either sets it or
        // throws, and a new branch must do the same.
        int a;
        if (args[0] == "portrait" || args[0] == "0") a = 0;
        else if (args[0] == "landscape" || args[0] == "90") a = 90;
        else if (args[0] == "180") a = 180;
        else if (args[0] == "270") a = 270;
        else throw UsageError{"expected portrait, landscape, 0, 90, 180 or 270, not '" + args[0] + "'"};
        // Stored before any program is told, so when the write fails the command stops with no
        // window turned, and a program started from now on can already find the new angle.
        HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\GDI\\Rotation", L"Angle", static_cast<DWORD>(a));
        if (FAILED(hr)) throw CommandFailed{"cannot store the orientation in the registry"};
        // The programs are asked one after another, each with a limit of its own. The results are
        // not looked at, so a program that is just ending or does not answer cannot make the
        // command fail.
        for (DWORD pid : window::runningPrograms())
            window::peerRequest(pid, peer::kRotate, peer::pack(static_cast<std::uint32_t>(a)), 15000);
        std::printf("screen turned to %d degrees (%s)\n", a, a == 90 || a == 270 ? "landscape" : "portrait");
        return 0;
    }});

PhoneCommand screen({"screen", "screen",
    "Prints what the screen of the program in front shows: its size and angle, the title,\n"
    "the soft keys (greyed ones marked), a message box's text and an open pop-up's items.",
    [](const Args& args) {
        expectArgs(args, 0, 0, "screen");
        std::string text = askScreen(peer::kState, {});
        // Written by length and not as a format string, so a title or message text holding a
        // percent sign comes out unchanged.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }});

PhoneCommand waitWindow({"wait-window", "wait-window CLASS [--gone] [--timeout MS]",
    "Waits until a window of class CLASS exists in a running program (with --gone: until none\n"
    "does), at most MS milliseconds (default 5000). Exits 1 when the time runs out.",
    [](const Args& args) {
        expectArgs(args, 1, 4, "wait-window CLASS [--gone] [--timeout MS]");
        bool gone = false;
        unsigned long timeout = 5000;
        // The class is always the first word, so options start at 1. A --timeout at the very end
        // has no value and falls through to the "unexpected" error.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--gone") gone = true;
            else if (args[i] == "--timeout" && i + 1 < args.size()) timeout = parseNumber(args[++i], "timeout");
            else throw UsageError{"unexpected '" + args[i] + "'; usage: wait-window CLASS [--gone] [--timeout MS]"};
        }
        if (args[0].empty()) throw UsageError{"the class name is empty; usage: wait-window CLASS [--gone] [--timeout MS]"};
        std::wstring cls = text::toWide(args[0]);
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            // The lookup comes before the time check, so even a timeout of 0 looks once, and a
            // window found late still counts. With --gone the same lookup is read the other way
            // round: success is a null handle.
            HWND h = FindWindowW(cls.c_str(), nullptr);
            if (gone ? !h : h != nullptr) {
                if (gone) std::printf("no window of class %s\n", args[0].c_str());
                else std::printf("window of class %s is up (%s)\n", args[0].c_str(), hex(reinterpret_cast<std::uintptr_t>(h)).c_str());
                return 0;
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout))
                throw CommandFailed{"timed out after " + std::to_string(timeout) + " ms waiting for " +
                                    (gone ? "the windows of class " : "a window of class ") + args[0] + (gone ? " to go" : "")};
            // Twenty milliseconds between looks keep the wait cheap; the command can overrun its
            // timeout by about that much.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }});

// The window procedure cannot see the command's arguments, so the count and its limit are shared
// here. A limit of 0 means "until interrupted"; it has to be set before the window exists and
// messages can arrive.
std::atomic<unsigned long> g_wakeCount{0};
unsigned long g_wakeLimit = 0;

LRESULT CALLBACK wakedeskProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the range for applications' own messages, 0x8000 to 0xBFFF, is printed and counted. The
    // system's messages, such as those sent while the window is created, go to DefWindowProcW and
    // do not use up --count.
    if (msg >= WM_APP && msg <= 0xBFFF) {
        if (msg == 0x80C9) std::printf("WM_WAKEDESK_NOTIFY wParam=%lu lParam=%ld\n", static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        else std::printf("message 0x%x wParam=%lu lParam=%ld\n", msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        std::fflush(stdout);
        // Without a limit the count is not touched. With --count 3 the third message makes 3 >= 3
        // and ends the loop, after its line has been printed and flushed.
        if (g_wakeLimit && ++g_wakeCount >= g_wakeLimit) PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_CLOSE) {
        // Ends the message loop but leaves the window alone; the command destroys it once the loop
        // is over.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

PhoneCommand wakedesk({"wakedesk", "wakedesk [--count N]",
    "Plays the alarm program: hosts a window of class \"WAKEDESK\" and prints one line for each\n"
    "message it gets (\"WM_WAKEDESK_NOTIFY wParam=0 lParam=0\"), until interrupted or, with\n"
    "--count, after N messages. Prints \"ready\" once the window can be found.",
    [](const Args& args) {
        expectArgs(args, 0, 2, "wakedesk [--count N]");
        if (args.size() == 2 && args[0] == "--count") {
            g_wakeLimit = parseNumber(args[1], "count");
            // 0 is refused because g_wakeLimit uses it for "no limit": the command would run on
            // instead of stopping at once.
            if (g_wakeLimit == 0) throw UsageError{"--count must be at least 1"};
        } else if (!args.empty()) {
            throw UsageError{"usage: wakedesk [--count N]"};
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = wakedeskProc;
        wc.lpszClassName = L"WAKEDESK";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, L"WAKEDESK", L"WAKEDESK", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        if (!h) throw CommandFailed{"cannot create the WAKEDESK window"};
        // Printed only after the window exists, and flushed, so a script that reads this line
        // through a pipe can send to the window straight away.
        std::printf("ready\n");
        std::fflush(stdout);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        DestroyWindow(h);
        return 0;
    }});

}  // namespace
}  // namespace tessaro::phone
