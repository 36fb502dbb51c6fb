// tessaro-phone: the console of the simulated phone. It plays the phone's other programs
// by writing their registry values, drives input and prints the device's state.
#include "platform/base/DeviceFolder.h"
#include "platform/phone/NewPhone.h"
#include "tools/phone/Command.h"
#include "tools/phone/Forward.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the command line into a single command run. Leading device options are taken off first, so
// the folder is chosen before the phone is set up or a command touches it. The next word is then
// looked up in the command table and the words after it go to that entry's run function. Status 2
// stands for bad usage here, 1 for a failed setup or command.
void printOverview() {
    std::printf("usage: tessaro-phone [--device DIR] COMMAND [ARGS...]\n"
                "       tessaro-phone COMMAND --help\n\n"
                "The console of the simulated phone (device folder: $TESSARO_DEVICE, else\n"
                "$XDG_STATE_HOME/tessaro/device, else ~/.local/state/tessaro/device).\n\ncommands:\n");
    for (const auto& command : tessaro::phone::allCommands())
        std::printf("  %s\n", command.synopsis.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro::phone;
    // A copy without the program name: erasing options below leaves argv whole, so
    // runEveryCommandProgram still receives the device options.
    Args args(argv + 1, argv + argc);
    // The prefix test also lets longer words such as "--devices" in; the last branch leaves those
    // to be looked up as a command.
    while (!args.empty() && args[0].rfind("--device", 0) == 0) {
        if (args[0] == "--device") {
            if (args.size() < 2) {
                std::fprintf(stderr, "tessaro-phone: --device needs a folder\n");
                return 2;
            }
            tessaro::device::setFolder(args[1]);
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0].rfind("--device=", 0) == 0) {
            tessaro::device::setFolder(args[0].substr(9));
            args.erase(args.begin());
        } else {
            break;
        }
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (!hasEveryCommand()) return runEveryCommandProgram(argv);
        printOverview();
        // Asking for help succeeds, while giving no command at all counts as a usage error.
        return args.empty() ? 2 : 0;
    }
    for (const auto& command : allCommands()) {
        if (command.name != args[0]) continue;
        Args rest(args.begin() + 1, args.end());
        // Help is looked for in any position and before the setup, so it works even when the phone
        // cannot be set up.
        for (const auto& a : rest) {
            if (a == "--help" || a == "-h") {
                std::printf("usage: tessaro-phone %s\n\n%s\n", command.synopsis.c_str(), command.help.c_str());
                return 0;
            }
        }
        // The console always acts on a set-up phone, like the phone's own programs.
        std::string setupError;
        if (!tessaro::device::ensureNewPhone(&setupError)) {
            std::fprintf(stderr, "tessaro-phone: %s\n", setupError.c_str());
            return 1;
        }
        try {
            return command.run(rest);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "tessaro-phone %s: %s\n", command.name.c_str(), e.message.c_str());
            return 2;
        } catch (const CommandFailed& e) {
            std::fprintf(stderr, "tessaro-phone %s: %s\n", command.name.c_str(), e.message.c_str());
            return 1;
        }
    }
    if (!hasEveryCommand()) return runEveryCommandProgram(argv);
    std::fprintf(stderr, "tessaro-phone: unknown command '%s' (see tessaro-phone --help)\n", args[0].c_str());
    return 2;
}
