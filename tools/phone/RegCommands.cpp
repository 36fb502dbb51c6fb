// `reg`: reads, writes, deletes and watches any registry value of the phone, the way the
// phone's other programs would.
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryListing.h"
#include "platform/registry/RegistryStatus.h"
#include "tools/phone/Command.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tessaro::phone {
namespace {

// Each subcommand turns ROOT, KEY and VALUE into a Target, makes one registry call and prints the
// outcome; failures go through failed(), which picks the exception. `watch` is different: it
// registers onChange, which prints from the notification thread, while the command's own thread
// sleeps until a signal or the last wanted change wakes it. The two threads share g_watch, which
// has to be filled before the registration.
const char* const kUsage =
    "reg get ROOT KEY VALUE | reg set ROOT KEY VALUE NUMBER | reg set-string ROOT KEY VALUE TEXT | "
    "reg delete ROOT KEY VALUE | reg watch ROOT KEY VALUE [--mask M] [--count N]";

// The wide strings go to the registry calls, the narrow ones into messages. `key` keeps the
// backslashes the user typed in front; just `shown` has them removed.
struct Target {
    HKEY root;
    std::string rootName;
    std::wstring key;
    std::wstring name;
    std::string shown;  // HKLM\System\State\Phone "Status"
};

// A name as messages show it: an absurdly long one is cut (it is refused anyway).
std::string shortened(const std::string& name) {
    // A name of 2000 characters is shown as its first 60 followed by "...(2000 characters)".
    if (name.size() <= 120) return name;
    return name.substr(0, 60) + "...(" + std::to_string(name.size()) + " characters)";
}

// Reads args[0] to args[2] without a check, so callers verify the count first. The root may be
// typed in either case and in its short or long form; messages use the short one.
Target target(const Args& args) {
    std::string root = args[0];
    for (char& c : root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Target t{};
    if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE")
        t = {HKEY_LOCAL_MACHINE, "HKLM", {}, {}, {}};
    else if (root == "HKCU" || root == "HKEY_CURRENT_USER")
        t = {HKEY_CURRENT_USER, "HKCU", {}, {}, {}};
    else
        throw UsageError{"unknown root '" + args[0] + "' (expected HKLM or HKCU)"};
    t.key = text::toWide(args[1]);
    t.name = text::toWide(args[2]);
    // Skips the leading backslashes for display, so "\System\State" does not appear as
    // "HKLM\\System\State". For a key of nothing but backslashes the search gives npos; the size
    // is used then, since substr would throw on npos.
    const std::string key = args[1].substr(args[1].find_first_not_of('\\') == std::string::npos
                                               ? args[1].size()
                                               : args[1].find_first_not_of('\\'));
    t.shown = t.rootName + "\\" + shortened(key) + " \"" + shortened(args[2]) + "\"";
    return t;
}

// A failing HRESULT is negative, hence the cast: E_INVALIDARG prints as 0x80070057.
std::string hex(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(hr));
    return code;
}

// Sorts a failure by who can mend it: a missing value is a CommandFailed, names or strings the
// registry does not accept are a UsageError, and the rest is a CommandFailed with the store's own
// reason, or the bare code when it gives none. It never returns, so callers go on as if the call
// had succeeded.
[[noreturn]] void failed(const Target& t, HRESULT hr, const char* doing) {
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) throw CommandFailed{t.shown + " does not exist"};
    if (hr == E_INVALIDARG)
        throw UsageError{"the registry refuses " + t.shown +
                         ": keys have at most 1024 characters, value names 255, strings 65535"};
    const std::string why = registry::storeError();
    throw CommandFailed{std::string("cannot ") + doing + " " + t.shown + ": " +
                        (why.empty() ? "hr = " + hex(hr) : why)};
}

// Just one of the two values is used, chosen by the type; callers pass 0 or an empty string for
// the other. 255 is shown as 255 (0xff). The longest number, 4294967295 (0xffffffff), takes 23
// characters and fits the buffer.
std::string shownValue(DWORD type, DWORD number, const std::wstring& textValue) {
    if (type == REG_SZ) return "\"" + text::toUtf8(textValue) + "\"";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%u (0x%x)", number, number);
    return buffer;
}

int get(const Args& args) {
    expectArgs(args, 3, 3, "reg get ROOT KEY VALUE");
    const Target t = target(args);
    registry::ListedValue value{};
    if (const HRESULT hr = registry::readAnyValue(t.root, t.key.c_str(), t.name.c_str(), value); FAILED(hr))
        failed(t, hr, "read");
    std::printf("%s = %s\n", t.shown.c_str(), shownValue(value.type, value.number, value.text).c_str());
    return 0;
}

int set(const Args& args) {
    expectArgs(args, 4, 4, "reg set ROOT KEY VALUE NUMBER");
    const Target t = target(args);
    const DWORD number = static_cast<DWORD>(parseNumber(args[3], "number"));
    if (const HRESULT hr = RegistrySetDWORD(t.root, t.key.c_str(), t.name.c_str(), number); FAILED(hr))
        failed(t, hr, "write");
    // Shows the number that was sent, without reading it back, so a change by another program in
    // between does not appear.
    std::printf("%s = %s\n", t.shown.c_str(), shownValue(REG_DWORD, number, {}).c_str());
    return 0;
}

int setString(const Args& args) {
    expectArgs(args, 4, 4, "reg set-string ROOT KEY VALUE TEXT");
    const Target t = target(args);
    const std::wstring textValue = text::toWide(args[3]);
    if (const HRESULT hr = RegistrySetString(t.root, t.key.c_str(), t.name.c_str(), textValue.c_str()); FAILED(hr))
        failed(t, hr, "write");
    std::printf("%s = %s\n", t.shown.c_str(), shownValue(REG_SZ, 0, textValue).c_str());
    return 0;
}

int remove(const Args& args) {
    expectArgs(args, 3, 3, "reg delete ROOT KEY VALUE");
    const Target t = target(args);
    if (const HRESULT hr = RegistryDeleteValue(t.root, t.key.c_str(), t.name.c_str()); FAILED(hr))
        failed(t, hr, "delete");
    std::printf("%s deleted\n", t.shown.c_str());
    return 0;
}

// What the watch callback needs: it runs on the registry's notification thread.
struct WatchState {
    // A copy, not a reference to the Target in watch(), so the callback does not depend on that
    // function's locals.
    std::string shown;
    unsigned long limit = 0;  // 0: no limit
    // Atomic because the callback raises it on another thread than the one that runs watch().
    std::atomic<unsigned long> seen{0};
    // The eventfd through which the callback wakes the poll in watch().
    int doneFd = -1;
};
// Global because the callback is registered with 0 as its user data and gets no other way to its
// state.
WatchState g_watch;

void onChange(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    // Takes this change's number in one atomic step. With --count 2 the changes get 1, 2, 3 and so
    // on; the third may still arrive before the registration is closed, and the next line drops
    // it.
    const unsigned long index = ++g_watch.seen;
    if (g_watch.limit != 0 && index > g_watch.limit) return;
    if (size == 0 || !data) {
        std::printf("%s deleted\n", g_watch.shown.c_str());
    } else if (size == sizeof(DWORD)) {
        DWORD number;
        // Copied byte by byte, since a BYTE pointer promises no alignment for a DWORD.
        std::memcpy(&number, data, sizeof number);
        std::printf("%s = %s\n", g_watch.shown.c_str(), shownValue(REG_DWORD, number, {}).c_str());
    } else {
        // A string with its terminator.
        const auto* chars = reinterpret_cast<const wchar_t*>(data);
        const std::size_t count = size / sizeof(wchar_t);
        // Drops one terminator if there is one: "Radio One" arrives as 10 characters and 9 are
        // kept. Testing count first avoids reading before the start of the data.
        const std::wstring textValue(chars, count > 0 && chars[count - 1] == L'\0' ? count - 1 : count);
        std::printf("%s = %s\n", g_watch.shown.c_str(), shownValue(REG_SZ, 0, textValue).c_str());
    }
    // Output to a pipe is buffered in blocks, so without the flush a reader would not see a change
    // when it happens. It also comes before the wake-up below, so the last line is out before the
    // command ends.
    std::fflush(stdout);
    if (g_watch.limit != 0 && index == g_watch.limit) {
        // An eventfd takes writes of 8 bytes, hence the 64-bit type. The test for equality makes
        // this happen once.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(g_watch.doneFd, &one, sizeof one);
    }
}

int watch(const Args& args) {
    const char* usage = "reg watch ROOT KEY VALUE [--mask M] [--count N]";
    if (args.size() < 3) throw UsageError{std::string("missing argument; usage: ") + usage};
    DWORD mask = 0xFFFFFFFFu;
    unsigned long count = 0;
    for (std::size_t i = 3; i < args.size(); ++i) {
        std::string option = args[i], value;
        // Accepts --count=3 and --count 3 alike: the first is split at the equals sign, the second
        // takes the next argument and moves i past it.
        if (const auto eq = option.find('='); eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
        } else if (option == "--mask" || option == "--count") {
            if (i + 1 >= args.size()) throw UsageError{option + " needs a number; usage: " + usage};
            value = args[++i];
        }
        if (option == "--mask") {
            mask = static_cast<DWORD>(parseNumber(value, "mask"));
        } else if (option == "--count") {
            count = parseNumber(value, "count");
            // 0 is refused because a limit of 0 means "no limit" in WatchState, the opposite of
            // what was asked.
            if (count == 0) throw UsageError{"--count must be at least 1"};
        } else {
            throw UsageError{"unknown option '" + args[i] + "'; usage: " + usage};
        }
    }
    const Target t = target(args);

    // Ctrl-C and kill end the watch cleanly; the signals are blocked before the
    // notification thread starts so that only this thread sees them.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Turns the blocked signals into a readable descriptor, so that one poll can wait for a signal
    // and for the last change together.
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    // These fields are set before the registration below, because the callback may run as soon as
    // it exists.
    g_watch.shown = t.shown;
    g_watch.limit = count;
    g_watch.doneFd = ::eventfd(0, EFD_CLOEXEC);
    if (signalFd < 0 || g_watch.doneFd < 0) throw CommandFailed{std::string("cannot wait: ") + std::strerror(errno)};

    NOTIFICATIONCONDITION condition{};
    condition.ctComparisonType = REG_CT_ANYCHANGE;
    condition.dwMask = mask;
    HREGNOTIFY handle = nullptr;
    if (const HRESULT hr = RegistryNotifyCallback(t.root, t.key.c_str(), t.name.c_str(), onChange, 0, &condition,
                                                  &handle);
        FAILED(hr))
        failed(t, hr, "watch");
    // On standard error: standard output carries only the changes, one a line, for a pipe.
    std::fprintf(stderr, "watching %s (mask 0x%x)\n", t.shown.c_str(), mask);
    std::fflush(stdout);

    pollfd fds[2] = {{signalFd, POLLIN, 0}, {g_watch.doneFd, POLLIN, 0}};
    // Sleeps without a time limit and starts again if a signal handler interrupts it. Neither
    // descriptor is read afterwards: that one of them is ready is enough to end the watch.
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    RegistryCloseNotification(handle);
    ::close(signalFd);
    return 0;
}

PhoneCommand reg({"reg", kUsage,
    "Reads, writes, deletes and watches any registry value of the phone (registry.db in the\n"
    "device folder); every program of the phone is told of a change at once.\n"
    "\n"
    "  reg get ROOT KEY VALUE              print the value\n"
    "  reg set ROOT KEY VALUE NUMBER       write a DWORD: decimal or 0x hex, 0..4294967295\n"
    "  reg set-string ROOT KEY VALUE TEXT  write a string of at most 65535 characters\n"
    "  reg delete ROOT KEY VALUE           delete the value\n"
    "  reg watch ROOT KEY VALUE [--mask M] [--count N]\n"
    "                                      register for changes, as the radio does (any change of\n"
    "                                      the bits in mask M, default 0xffffffff; a string: any\n"
    "                                      change of its text; creating or deleting the value) and\n"
    "                                      print one line per change as it arrives; end after N\n"
    "                                      changes, or on Ctrl-C\n"
    "\n"
    "ROOT is HKLM or HKCU. KEY and VALUE ignore case and a leading backslash of KEY is ignored;\n"
    "quote KEY for the shell: 'System\\State\\Phone'. Keys have at most 1024 characters, value\n"
    "names 255.\n"
    "\n"
    "Output, one line each (watch first prints on standard error: watching ROOT\\KEY \"VALUE\" (mask 0x...)):\n"
    "  HKLM\\System\\State\\Phone \"Status\" = 65536 (0x10000)             a DWORD\n"
    "  HKLM\\System\\State\\Velmora\\Tessaro\\RDS \"PSName\" = \"Radio One\"   a string\n"
    "  HKLM\\System\\State\\Velmora\\Tessaro\\RDS \"PSName\" deleted         deleted\n"
    "\n"
    "Exit status: 0 done; 1 no such value (get, delete) or the registry cannot be used (the\n"
    "message names registry.db and says why); 2 bad input.",
    [](const Args& args) {
        // Comes first because the next line steps over args[0], which an empty list does not have.
        if (args.empty()) throw UsageError{std::string("missing argument; usage: ") + kUsage};
        // Without the subcommand's name, ROOT is at index 0 for each function, as target()
        // expects.
        const Args rest(args.begin() + 1, args.end());
        if (args[0] == "get") return get(rest);
        if (args[0] == "set") return set(rest);
        if (args[0] == "set-string") return setString(rest);
        if (args[0] == "delete") return remove(rest);
        if (args[0] == "watch") return watch(rest);
        throw UsageError{"unknown reg command '" + args[0] + "'; usage: " + kUsage};
    }});

}  // namespace
}  // namespace tessaro::phone
