/*
 * Keeps two lists, the console commands and the state sections, and the helpers that check what
 * the user typed. Constructing a PhoneCommand or StateSection adds an entry and sorts its list
 * again; the accessors return the list itself by reference. The number and argument checks report
 * bad input by throwing UsageError.
 */
#include "tools/phone/Command.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tessaro::phone {
namespace {

// A static inside a function is built on first use, so command objects in other files can register
// whatever order the files are initialised in.
std::vector<CommandSpec>& registry() {
    static std::vector<CommandSpec> commands;
    return commands;
}

}  // namespace

// Two entries with the same name are both kept, in no promised order. Adding and sorting moves
// elements, so references into the list hold only once registration is over.
PhoneCommand::PhoneCommand(CommandSpec spec) {
    auto& commands = registry();
    commands.push_back(std::move(spec));
    std::sort(commands.begin(), commands.end(),
              [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; });
}

const std::vector<CommandSpec>& allCommands() { return registry(); }

unsigned long parseNumber(const std::string& text, const std::string& what, unsigned long max) {
    // Exactly the two forms the help texts name: decimal digits, or 0x and hex digits.
    // Nothing else (blanks, signs, octal, a trailing word) reaches the conversion.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const auto isDigit = [hex](char c) { return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9'; };
    unsigned long long value = 0;
    // Twenty digits is the length of the largest 64-bit number in decimal. A bare "0x" is too
    // short to count as hex and fails here on its x.
    bool ok = !digits.empty() && digits.size() <= 20 && std::all_of(digits.begin(), digits.end(), isDigit);
    if (ok) {
        // Twenty nines pass the digit test but overflow 64 bits, which from_chars reports in ec; a
        // value that fits is then held against max.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        ok = ec == std::errc() && end == digits.data() + digits.size() && value <= max;
    }
    if (!ok)
        throw UsageError{"malformed " + what + " '" + shortText(text) + "' (expected a number 0.." +
                         std::to_string(max) + ", decimal or 0x hex)"};
    return static_cast<unsigned long>(value);
}

// The length is tested before each character and an escape is written whole, so one begun at 39
// ends at 43, with the dots on top. A line feed becomes \x0a; bytes from 0x80 up pass unchanged.
std::string shortText(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size() && out.size() < 40; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return i < text.size() ? out + "..." : out;
}

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast.
        const unsigned char c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

void expectArgs(const Args& args, std::size_t min, std::size_t max, const std::string& usage) {
    if (args.size() < min) throw UsageError{"missing argument; usage: " + usage};
    if (args.size() > max) throw UsageError{"too many arguments; usage: " + usage};
}

}  // namespace tessaro::phone

namespace tessaro::phone {
namespace {
// Built on first use for the same reason as the command list.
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
