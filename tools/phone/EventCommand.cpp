// `event wait|set`: waits for, or sets, a named event of the phone as another program of
// the phone would (the radio sets "EVT_VlmTessaro_Finished" after the power key).
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "tools/phone/Command.h"

#include <cstdio>

namespace tessaro::phone {
namespace {

// Both forms create or open the event through the same CreateEventW call, so either side may come
// first without an error. `set` signals the event and drops its handle at once, while `wait` keeps
// its handle until the wait ends and turns the result into the output line or a CommandFailed.
// Arguments are checked before a handle exists, so a usage error touches no event.
PhoneCommand event({"event", "event wait NAME [--timeout MS] | event set NAME",
    "wait: opens the named event NAME of the phone (creating it, manual reset and not set,\n"
    "when no program holds it) and waits until a program sets it, or MS milliseconds\n"
    "(default: no limit). Prints \"event NAME set\" and exits 0, or exits 1 after the\n"
    "time-out. An event lives only while a program holds it: start the wait before the\n"
    "program sets it.\n"
    "set: opens the named event NAME, sets it and closes it; prints \"event NAME set\"\n"
    "(when no other program holds it, nobody sees it).",
    [](const Args& args) {
        const std::string usage = "event wait NAME [--timeout MS] | event set NAME";
        expectArgs(args, 2, 4, usage);
        if (args[0] == "set") {
            expectArgs(args, 2, 2, usage);
            const std::wstring name = text::toWide(args[1]);
            if (name.empty() || name.size() > MAX_PATH) throw UsageError{"an event name has 1 to 260 characters"};
            // TRUE asks for manual reset: once set, the event stays set, so one waiting program
            // does not use it up for the others.
            HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
            if (!event || !SetEvent(event)) throw CommandFailed{"cannot set the event \"" + args[1] + "\""};
            CloseHandle(event);
            std::printf("event %s set\n", args[1].c_str());
            return 0;
        }
        if (args[0] != "wait") throw UsageError{"expected wait or set, not '" + args[0] + "'; usage: " + usage};
        DWORD timeout = INFINITE;
        if (args.size() > 2) {
            if (args[2] != "--timeout" || args.size() != 4) throw UsageError{"usage: " + usage};
            const auto ms = parseNumber(args[3], "time-out");
            // INFINITE is 0xFFFFFFFF, so the longest time-out is 4294967294 ms. The comparison
            // comes before the cast to DWORD, which would otherwise turn a larger number into a
            // short wait.
            if (ms >= INFINITE) throw UsageError{"time-out " + args[3] + " is too long"};
            timeout = static_cast<DWORD>(ms);
        }
        const std::wstring name = text::toWide(args[1]);
        if (name.empty() || name.size() > MAX_PATH) throw UsageError{"an event name has 1 to 260 characters"};
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        if (!event) throw CommandFailed{"cannot open the event \"" + args[1] + "\""};
        // The event already exists when this line appears, so a script can take it as the signal
        // to start the program that sets the event.
        std::fprintf(stderr, "waiting for event %s\n", args[1].c_str());
        const DWORD result = WaitForSingleObject(event, timeout);
        CloseHandle(event);
        // Without --timeout the wait has no limit and cannot end in WAIT_TIMEOUT, so args[3]
        // exists whenever this message is built.
        if (result == WAIT_TIMEOUT) throw CommandFailed{"event " + args[1] + " was not set within " + args[3] + " ms"};
        if (result != WAIT_OBJECT_0) throw CommandFailed{"cannot wait for the event \"" + args[1] + "\""};
        std::printf("event %s set\n", args[1].c_str());
        return 0;
    }});

}  // namespace
}  // namespace tessaro::phone
