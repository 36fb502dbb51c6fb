// One console command group: a name, its help text and its handler. Each group lives in
// its own file and registers itself with a static PhoneCommand object; main() dispatches.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessaro::phone {

using Args = std::vector<std::string>;

// Thrown by a handler for bad input: main prints "tessaro-phone: <message>" and exits 2.
struct UsageError {
    std::string message;
};
// Thrown when the work could not be done (a program not running, a device error): exit 1.
struct CommandFailed {
    std::string message;
};

struct CommandSpec {
    std::string name;     // "reg", "headset", ...
    std::string synopsis; // one line for the overview: "headset in|out"
    std::string help;     // full --help text: what it writes, exactly
    // args excludes the command name; returns the exit code (0 on success).
    std::function<int(const Args& args)> run;
};

class PhoneCommand {
public:
    explicit PhoneCommand(CommandSpec spec);
};

const std::vector<CommandSpec>& allCommands();

// Parsing helpers shared by the command files; they throw UsageError on bad input.
unsigned long parseNumber(const std::string& text, const std::string& what, unsigned long max = 0xFFFFFFFFul);
// Outside text as a message quotes it: control characters as \xNN, cut after 40.
std::string shortText(const std::string& text);
bool hasControlCharacter(const std::string& text);
void expectArgs(const Args& args, std::size_t min, std::size_t max, const std::string& usage);

}  // namespace tessaro::phone

namespace tessaro::phone {

// A section of `tessaro-phone state`: command files that know a part of the device (the
// tuner, the screen) register one, and `state` prints them all in name order.
class StateSection {
public:
    StateSection(std::string title, std::function<void()> print);
};
struct StateSectionSpec {
    std::string title;
    std::function<void()> print;
};
const std::vector<StateSectionSpec>& allStateSections();

}  // namespace tessaro::phone
