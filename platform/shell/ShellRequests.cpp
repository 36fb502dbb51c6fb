// The console's requests: pen and keys (through the same path as the SDL window), the
// screenshot, turning the screen, choosing a menu item, answering a message box, and a
// summary of what is on screen. Each answers after the program has handled the input and
// repainted, so the next command sees its effect.
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Text.h"
#include "platform/window/ProgramWindows.h"
#include "platform/window/PeerProtocol.h"
#include "platform/shell/PopupMenu.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"

using namespace tessaro::window;
using namespace tessaro::window::peer;

namespace tessaro::shell {

// When SHIdleTimerReset last ran (clock ms), 0 before the first; ShellCalls.cpp.
std::uint64_t lastIdleReset();

namespace {

// A reply is the 32-bit status followed directly by the text, with no length or separator between
// them.
std::string statusReply(Status s, const std::string& text) { return pack(static_cast<std::uint32_t>(s)) + text; }

// Text supplied by the caller wins over the standard wording. A result without its own case is
// reported as refused.
std::string resultReply(InputResult r, const std::string& why) {
    switch (r) {
    case InputResult::Ok: return statusReply(kOk, "");
    case InputResult::OutsideScreen: return statusReply(kBadInput, why.empty() ? "the point is outside the screen" : why);
    case InputResult::NoWindow: return statusReply(kNoWindow, why.empty() ? "no window there" : why);
    default: return statusReply(kRefused, why.empty() ? "refused" : why);
    }
}

// Waits until the window the input went to has handled it and everything has repainted.
void afterInput() {
    // The input may have closed its window, hence the IsWindow test. The wait for handling comes
    // before settle, so that repaints caused by the handling are waited for too.
    HWND to = lastInputWindow();
    if (to && IsWindow(to)) syncWithWindowThread(to, 3000);
    settle(1000);
}

// Builds the summary one line per fact. Pieces that are absent, such as the ok button, a soft key,
// a box or a pop-up, give no line at all.
std::string describe() {
    ScreenView v = currentView();
    std::wstring out = L"screen: " + std::to_wstring(screenWidth()) + L"x" + std::to_wstring(screenHeight()) +
                       L" angle " + std::to_wstring(angle()) + L"\n";
    out += L"title: " + v.title + L"\n";
    if (v.doneButton) out += L"ok button: shown\n";
    const wchar_t* names[2] = {L"left", L"right"};
    for (int i = 0; i < 2; ++i)
        if (v.keys[i].present)
            out += std::wstring(L"softkey ") + names[i] + L": " + v.keys[i].text + (v.keys[i].enabled ? L"" : L" (greyed)") +
                   (v.keys[i].popup ? L" (menu)" : L"") + L"\n";
    if (v.box) out += L"message box: " + v.box->text + L"\n";
    PopupView p = popupView();
    if (p.open)
        for (auto& it : p.items) {
            // Separators cannot be chosen, so they are not listed.
            if (it.flags & MF_SEPARATOR) continue;
            out += L"menu item: " + it.text + ((it.flags & MF_GRAYED) ? L" (greyed)" : L"") + L"\n";
        }
    const auto counts = tessaro::window::windowCounts();
    out += L"objects: " + std::to_wstring(tessaro::kernel::openHandleCount()) + L" handles, " +
           std::to_wstring(tessaro::gdi::liveObjects()) + L" GDI objects, " + std::to_wstring(counts.windows) + L" windows, " +
           std::to_wstring(counts.timers) + L" timers\n";
    // SHIdleTimerReset keeps the phone awake; a recording calls it every 9 seconds.
    if (const std::uint64_t reset = lastIdleReset(); reset != 0)
        out += L"idle timer reset: " + std::to_wstring(tessaro::kernel::nowMs() - reset) + L" ms ago\n";
    return tessaro::text::toUtf8(out);
}

}  // namespace

// False means the request is malformed or of an unknown kind, and reply is left untouched. A
// well-formed request returns true even when it fails, with the failure in the reply's status.
bool servePeerRequest(std::uint16_t kind, const std::string& payload, std::string& reply) {
    switch (kind) {
    case kInput: {
        InputFrame f{};
        // The size must match exactly; a shorter or longer payload is rejected before any field is
        // used.
        if (payload.size() != sizeof f || !unpack(payload, f)) return false;
        InputResult r = InputResult::Ok;
        std::string why;
        if (f.type == kPenDown || f.type == kPenMove || f.type == kPenUp) {
            // Client coordinates of the window shown; the bars lie outside it.
            ScreenView v = currentView();
            RECT origin = clientArea();
            RECT wr{};
            // Without a base window, or when its rectangle cannot be read, points count from the
            // client area instead.
            if (v.base && GetWindowRect(v.base, &wr)) origin = wr;
            // Turns the point into screen coordinates: (5, 10) in a window whose corner is at (0,
            // 30) becomes (5, 40).
            long sx = static_cast<long>(f.x) + origin.left, sy = static_cast<long>(f.y) + origin.top;
            // Checked before the pen is touched, so a bad point starts no gesture and needs no
            // wait. The message quotes the coordinates as they were sent, not the screen ones.
            if (sx < 0 || sy < 0 || sx >= screenWidth() || sy >= screenHeight()) {
                reply = statusReply(kBadInput, "(" + std::to_string(f.x) + ", " + std::to_string(f.y) +
                                                   ") is outside the screen (" + std::to_string(screenWidth()) + "x" +
                                                   std::to_string(screenHeight()) + ")");
                return true;
            }
            int x = static_cast<int>(sx), y = static_cast<int>(sy);
            r = f.type == kPenDown ? penDown(x, y) : f.type == kPenMove ? penMove(x, y) : penUp(x, y);
        } else if (f.type == kKeyDown) {
            r = keyDown(static_cast<int>(f.key));
        } else if (f.type == kKeyUp) {
            r = keyUp(static_cast<int>(f.key));
        } else if (f.type == kSoftKey) {
            // softKey takes any value but 0 as the right key, so larger values have to be stopped
            // here.
            if (f.key > 1) return false;
            r = softKey(static_cast<int>(f.key));
        } else {
            return false;
        }
        // Runs for refused input as well, since part of it may already have taken effect.
        afterInput();
        reply = resultReply(r, why);
        return true;
    }
    case kScreenshot: {
        if (!payload.empty()) return false;
        // Lets pending repaints finish, so the picture does not show a half-drawn screen.
        settle(1000);
        Surface s = compose();
        // The layout is status, width and height as 32-bit values, then the pixels at 4 bytes
        // each: a 240x320 screen gives 307200 bytes of pixels.
        reply = pack(static_cast<std::uint32_t>(kOk)) + pack(static_cast<std::uint32_t>(s.width())) +
                pack(static_cast<std::uint32_t>(s.height()));
        reply.append(reinterpret_cast<const char*>(s.data()), static_cast<std::size_t>(s.width()) * s.height() * 4);
        return true;
    }
    case kRotate: {
        std::uint32_t a = 0;
        if (payload.size() != 4 || !unpack(payload, a)) return false;
        // rotateTo decides which angles are valid; its refusal is passed on as bad input.
        if (!rotateTo(static_cast<int>(a), true)) {
            reply = statusReply(kBadInput, "the angle must be 0, 90, 180 or 270");
            return true;
        }
        settle(1000);
        reply = statusReply(kOk, "");
        return true;
    }
    case kMenu: {
        // The limit of 256 counts bytes of the encoded text, not characters, so text outside ASCII
        // reaches it sooner.
        if (payload.empty() || payload.size() > 256) return false;
        std::string why;
        // May tap several times, for instance to open a menu and then pick from it; the single
        // wait below follows the last tap.
        InputResult r = chooseMenuText(tessaro::text::toWide(payload), why);
        afterInput();
        reply = resultReply(r, why);
        return true;
    }
    case kAnswer: {
        std::uint32_t id = 0;
        if (payload.size() != 4 || !unpack(payload, id)) return false;
        std::string why;
        // With no box up the status is kNoWindow; a box that lacks this button gives kRefused. In
        // both cases why carries the text.
        InputResult r = answerBox(static_cast<int>(id), why);
        afterInput();
        reply = resultReply(r, why);
        return true;
    }
    case kState: {
        if (!payload.empty()) return false;
        // The summary is read after the wait, so it shows the effect of earlier commands.
        settle(500);
        reply = statusReply(kOk, describe());
        return true;
    }
    default:
        return false;
    }
}

}  // namespace tessaro::shell
