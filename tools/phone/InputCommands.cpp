// Pen and keys, given to the program in front exactly as the phone's touch screen and
// keypad give them: through the shell's one input path. Each command returns once the
// program has handled the input and repainted.
#include "platform/kernel/Text.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/ProgramLife.h"
#include "platform/window/WindowTypes.h"
#include "tools/phone/Command.h"
#include "tools/phone/ScreenClient.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace tessaro::phone {
namespace {

namespace peer = window::peer;

// Sends one pen event. Both coordinates are parsed before the request goes out, so a bad Y does
// not leave a half-done touch. The key field of the frame is 0 because a pen event has no key. The
// caller passes its own usage text, so that an error names the command that was typed.
void pen(std::uint32_t type, const Args& args, const std::string& usage) {
    expectArgs(args, 2, 2, usage);
    int x = parseCoordinate(args[0], "x"), y = parseCoordinate(args[1], "y");
    peer::InputFrame f{type, x, y, 0};
    askScreen(peer::kInput, peer::pack(f));
}

// Repeats the coordinates as they were typed. It reads two arguments without a check, so it is
// called after pen() has verified the count.
std::string point(const Args& args) { return "(" + args[0] + ", " + args[1] + ")"; }

// A plain pointer constant, ready before the PhoneCommand objects below are constructed and read
// it. Each of them wraps its own first sentence in std::string, since two character pointers
// cannot be joined with +.
const char* kPenHelp =
    "X and Y are client coordinates of the window in front: (0, 0) is the top-left pixel under\n"
    "the 26-pixel top bar. A point on the bars (a negative Y, or below the client area) is\n"
    "pressed there, like a finger would; a point outside the screen is refused.";

// The down and the up are two separate requests, in this order; when the down throws, no up
// follows.
PhoneCommand tap({"tap", "tap X Y",
    std::string("Touches the screen at X Y and lifts the pen there.\n") + kPenHelp,
    [](const Args& args) {
        pen(peer::kPenDown, args, "tap X Y");
        pen(peer::kPenUp, args, "tap X Y");
        std::printf("tapped %s\n", point(args).c_str());
        return 0;
    }});

// Sends the down alone. The pen stays down after this command has ended, until a release sends the
// up.
PhoneCommand press({"press", "press X Y",
    std::string("Puts the pen down at X Y and keeps it there (see move, release).\n") + kPenHelp,
    [](const Args& args) {
        pen(peer::kPenDown, args, "press X Y");
        std::printf("pen down at %s\n", point(args).c_str());
        return 0;
    }});

PhoneCommand move({"move", "move X Y",
    std::string("Moves the pen that is down to X Y.\n") + kPenHelp,
    [](const Args& args) {
        pen(peer::kPenMove, args, "move X Y");
        std::printf("pen moved to %s\n", point(args).c_str());
        return 0;
    }});

PhoneCommand release({"release", "release X Y",
    std::string("Lifts the pen at X Y.\n") + kPenHelp,
    [](const Args& args) {
        pen(peer::kPenUp, args, "release X Y");
        std::printf("pen up at %s\n", point(args).c_str());
        return 0;
    }});

PhoneCommand hold({"hold", "hold X Y MS",
    std::string("Puts the pen down at X Y, holds it for MS milliseconds and lifts it there.\n") + kPenHelp,
    [](const Args& args) {
        expectArgs(args, 3, 3, "hold X Y MS");
        unsigned long ms = parseNumber(args[2], "duration");
        // 600000 ms is ten minutes. The check stands before the pen goes down, so a refused
        // duration leaves nothing pressed.
        if (ms > 600000) throw UsageError{"a hold of more than ten minutes is not a tap"};
        // pen() and point() work on the coordinates alone, and pen() accepts exactly two
        // arguments: `hold 100 40 1500` gives {"100", "40"} here.
        Args at(args.begin(), args.begin() + 2);
        pen(peer::kPenDown, at, "hold X Y MS");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        pen(peer::kPenUp, at, "hold X Y MS");
        std::printf("held %s for %lu ms\n", point(at).c_str(), ms);
        return 0;
    }});

// The table is built on the first call and shared afterwards. Names are stored in lower case,
// which is why keyCode folds its input first. Several names may give one key: return and enter,
// softleft and f1, softright and f2.
const std::map<std::string, std::uint32_t>& keyNames() {
    static const std::map<std::string, std::uint32_t> names = [] {
        std::map<std::string, std::uint32_t> n{
            {"left", VK_LEFT},     {"right", VK_RIGHT},   {"up", VK_UP},           {"down", VK_DOWN},
            {"return", VK_RETURN}, {"enter", VK_RETURN},  {"softleft", VK_F1},     {"softright", VK_F2},
            {"f1", VK_F1},         {"f2", VK_F2},         {"ctrl", VK_CONTROL},    {"shift", VK_SHIFT}};
        // Letters and digits are their own virtual keys ('A'..'Z', '0'..'9').
        for (char c = 'a'; c <= 'z'; ++c) n[std::string(1, c)] = static_cast<std::uint32_t>(c - 'a' + 'A');
        for (char c = '0'; c <= '9'; ++c) n[std::string(1, c)] = static_cast<std::uint32_t>(c);
        return n;
    }();
    return names;
}

// Looks a key up by its lower-case name, so "RETURN" finds "return" and gives VK_RETURN; the error
// quotes the name as it was given. The cast to unsigned char is needed because tolower is
// undefined for the negative values a plain char can hold.
std::uint32_t keyCode(const std::string& given) {
    std::string name = given;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = keyNames().find(name);
    if (it == keyNames().end())
        throw UsageError{"unknown key '" + given + "' (left right up down return softleft softright ctrl shift, a-z, 0-9)"};
    return it->second;
}

// Uses the same frame as the pen, with the coordinates left at 0.
void sendKey(std::uint32_t type, std::uint32_t vk) { askScreen(peer::kInput, peer::pack(peer::InputFrame{type, 0, 0, vk})); }

PhoneCommand key({"key", "key NAME [down|up]",
    "Presses a key of the phone: left, right, up, down, return (or enter), softleft (f1),\n"
    "softright (f2), ctrl, shift, a letter a-z or a digit 0-9. Without down or up the key is\n"
    "pressed and released. A key held down (key NAME down ... key NAME up) repeats its\n"
    "key-down after 500 ms and then every 100 ms, as the keypad does. MOD+NAME (ctrl+q,\n"
    "shift+a) is typed as a keyboard does: MOD down, NAME down and up, MOD up; when the\n"
    "program ends on the key (ctrl+q closing it), the keys still held are not sent.\n"
    "Names ignore case (RETURN, Return and return are one key).",
    [](const Args& args) {
        expectArgs(args, 1, 2, "key NAME [down|up]");
        // The first plus sign splits the name: in "ctrl+q" it is at 4, so the modifier is
        // characters 0 to 3 and the key is what follows from 5.
        const std::size_t plus = args[0].find('+');
        if (plus != std::string::npos) {
            if (args.size() != 1) throw UsageError{"a key with a modifier is pressed and released: no down or up"};
            const std::uint32_t mod = keyCode(args[0].substr(0, plus));
            const std::uint32_t vk = keyCode(args[0].substr(plus + 1));
            // Both names are resolved and the modifier is checked before a key is sent, so a
            // typing error cannot leave ctrl or shift held down.
            if (mod != VK_CONTROL && mod != VK_SHIFT) throw UsageError{"the modifier is ctrl or shift"};
            // The process is noted before the keys go out, because the program in front may be
            // gone after them and could no longer be asked for.
            const DWORD program = screenProgram();
            sendKey(peer::kKeyDown, mod);
            sendKey(peer::kKeyDown, vk);
            // When the key ended the program (or is ending it: its windows already gone)
            // there is nothing left to release them to.
            auto running = [program] { return window::programAlive(program); };
            auto shown = [program] { return !window::publishedWindows(program).empty(); };
            // The two key-downs stand outside this block, so their failures are reported as usual.
            // Just the releases may fail quietly, in reverse order of the presses: the key first,
            // then the modifier.
            try {
                if (running()) {
                    sendKey(peer::kKeyUp, vk);
                    sendKey(peer::kKeyUp, mod);
                }
            } catch (const CommandFailed&) {
                // A failed release counts as an error when the program still runs and still shows
                // windows. If either is no longer true, the key has ended the program and the
                // command succeeds.
                if (running() && shown()) throw;
            }
            std::printf("key %s pressed\n", args[0].c_str());
            return 0;
        }
        const std::uint32_t vk = keyCode(args[0]);
        std::string phase = args.size() == 2 ? args[1] : "both";
        if (phase != "down" && phase != "up" && phase != "both") throw UsageError{"expected down or up, not '" + phase + "'"};
        // The tests are written as exclusions so that "both" passes each of them: down first, then
        // up. "down" skips the second and "up" skips the first.
        if (phase != "up") sendKey(peer::kKeyDown, vk);
        if (phase != "down") sendKey(peer::kKeyUp, vk);
        std::printf("key %s %s\n", args[0].c_str(), phase == "both" ? "pressed" : phase.c_str());
        return 0;
    }});

PhoneCommand softkey({"softkey", "softkey left|right",
    "Presses and releases a soft key of the keypad (the left or right one under the screen):\n"
    "its command goes to the window in front, or its pop-up menu opens (or closes).",
    [](const Args& args) {
        expectArgs(args, 1, 1, "softkey left|right");
        if (args[0] != "left" && args[0] != "right") throw UsageError{"expected left or right, not '" + args[0] + "'"};
        // The last field, which carries the virtual key for ordinary keys, here tells the side: 0
        // is left, 1 is right.
        askScreen(peer::kInput, peer::pack(peer::InputFrame{peer::kSoftKey, 0, 0, args[0] == "left" ? 0u : 1u}));
        std::printf("soft key %s pressed\n", args[0].c_str());
        return 0;
    }});

PhoneCommand menu({"menu", "menu TEXT",
    "Chooses TEXT from the soft keys as a person would: a soft key with that text is tapped;\n"
    "else the item of the open pop-up menu, or of a soft key's pop-up menu (opened by tapping\n"
    "its key), is tapped. Case and \"&\" marks do not matter. Fails when no such item is on\n"
    "screen or it is greyed (a greyed item is tapped and does nothing).",
    [](const Args& args) {
        expectArgs(args, 1, 1, "menu TEXT");
        // The limit counts bytes, not characters, so a text with accented letters in UTF-8 reaches
        // it sooner. The text is sent as it is; this command does no matching of its own.
        if (args[0].empty() || args[0].size() > 256) throw UsageError{"the menu text must be 1..256 bytes"};
        askScreen(peer::kMenu, args[0]);
        std::printf("chose \"%s\"\n", args[0].c_str());
        return 0;
    }});

// One try at the message box of the program in front. True once its button was tapped;
// false while no box is up there (or no program with a screen runs yet), with the reason;
// CommandFailed for any other refusal (the box has no such button).
bool tryAnswer(std::uint32_t id, std::string& notYet) {
    DWORD pid = 0;
    try {
        pid = screenProgram();
    } catch (const CommandFailed& e) {
        notYet = e.message;
        return false;
    }
    auto reply = window::peerRequest(pid, peer::kAnswer, peer::pack(id), 15000);
    if (!reply) {
        // A program that ended while it handled the tap (a box that closed it) took it.
        if (!window::programAlive(pid)) return true;
        throw CommandFailed{"the program in front (process " + std::to_string(pid) + ") did not answer"};
    }
    std::uint32_t status = 0;
    if (!peer::unpack(*reply, status)) throw CommandFailed{"the program in front sent a malformed answer"};
    const std::string why = reply->substr(4);
    if (status == peer::kOk) return true;
    if (status == peer::kNoWindow) {
        notYet = why.empty() ? "no message box is on screen" : why;
        return false;
    }
    throw CommandFailed{why.empty() ? "the program refused" : why};
}

const char* kAnswerUsage = "answer ok|yes|no [--timeout MS]";

PhoneCommand answer({"answer", kAnswerUsage,
    "Waits until a message box is on the screen of the program in front, at most MS\n"
    "milliseconds (default 5000), and taps its OK, Yes or No button. A box a program opens a\n"
    "little after the input that asks for it (a worker's question) is waited for, so a script\n"
    "may answer right after that input. With --timeout 0 only a box already up is answered.\n"
    "Exits 1 when no box came up in time or the box has no such button.",
    [](const Args& args) {
        expectArgs(args, 1, 3, kAnswerUsage);
        std::uint32_t id = args[0] == "ok" ? IDOK : args[0] == "yes" ? IDYES : args[0] == "no" ? IDNO : 0;
        if (!id) throw UsageError{"expected ok, yes or no, not '" + args[0] + "'"};
        unsigned long timeout = 5000;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--timeout" && i + 1 < args.size()) timeout = parseNumber(args[++i], "timeout", 600000);
            else throw UsageError{"unexpected '" + shortText(args[i]) + "'; usage: " + kAnswerUsage};
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        std::string notYet;
        while (!tryAnswer(id, notYet)) {
            if (std::chrono::steady_clock::now() >= end)
                throw CommandFailed{notYet + (timeout ? " (waited " + std::to_string(timeout) + " ms)" : "")};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::printf("answered %s\n", args[0].c_str());
        return 0;
    }});

}  // namespace
}  // namespace tessaro::phone
