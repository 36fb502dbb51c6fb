#include "tools/phone/Command.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tessaro::phone {
namespace {

std::vector<CommandSpec>& registry() {
    static std::vector<CommandSpec> commands;
    return commands;
}

}  // namespace

PhoneCommand::PhoneCommand(CommandSpec spec) {
    auto& commands = registry();
    commands.push_back(std::move(spec));
    std::sort(commands.begin(), commands.end(),
              [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; });
}

const std::vector<CommandSpec>& allCommands() { return registry(); }

unsigned long parseNumber(const std::string& text, const std::string& what) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        throw UsageError{"malformed " + what + " '" + text + "' (expected a number 0..4294967295, decimal or 0x hex)"};
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value > 0xFFFFFFFFull)
        throw UsageError{"malformed " + what + " '" + text + "' (expected a number 0..4294967295, decimal or 0x hex)"};
    return static_cast<unsigned long>(value);
}

void expectArgs(const Args& args, std::size_t min, std::size_t max, const std::string& usage) {
    if (args.size() < min) throw UsageError{"missing argument; usage: " + usage};
    if (args.size() > max) throw UsageError{"too many arguments; usage: " + usage};
}

}  // namespace tessaro::phone

namespace tessaro::phone {
namespace {
std::vector<StateSectionSpec>& sections() {
    static std::vector<StateSectionSpec> list;
    return list;
}
}  // namespace

StateSection::StateSection(std::string title, std::function<void()> print) {
    sections().push_back({std::move(title), std::move(print)});
    std::sort(sections().begin(), sections().end(),
              [](const StateSectionSpec& a, const StateSectionSpec& b) { return a.title < b.title; });
}

const std::vector<StateSectionSpec>& allStateSections() { return sections(); }

}  // namespace tessaro::phone
