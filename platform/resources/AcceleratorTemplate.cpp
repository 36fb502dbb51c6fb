// Accelerator text: one key a line, `[Ctrl+][Shift+][Alt+]KEY COMMAND`.
#include "platform/resources/TextScanner.h"
#include "platform/resources/Templates.h"

#include <cctype>
#include <string>

namespace tessaro::resources {
namespace {

// Tested before a line is parsed, so 256 entries are accepted and a 257th line fails.
constexpr std::size_t kMaxEntries = 256;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, and a char above 0x7F may be
        // negative, hence the cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Letters and digits are their own virtual keys; the named keys are the VK_ codes.
std::optional<WORD> virtualKey(std::string_view name) {
    std::string key = upper(name);
    if (key.starts_with("VK_")) {
        key.erase(0, 3);
    }
    // A lone F is the letter key and ends here, which is why the function key test below asks for
    // at least two characters. Since the name is already upper case, "a" and "A" both give 0x41.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        return static_cast<WORD>(key[0]);
    }
    static constexpr std::pair<std::string_view, WORD> kNamed[] = {
        {"BACK", 0x08},   {"BACKSPACE", 0x08}, {"TAB", 0x09},   {"RETURN", 0x0D},
        {"ENTER", 0x0D},  {"ESCAPE", 0x1B},    {"ESC", 0x1B},   {"SPACE", 0x20},
        {"PRIOR", 0x21},  {"PAGEUP", 0x21},    {"NEXT", 0x22},  {"PAGEDOWN", 0x22},
        {"END", 0x23},    {"HOME", 0x24},      {"LEFT", 0x25},  {"UP", 0x26},
        {"RIGHT", 0x27},  {"DOWN", 0x28},      {"INSERT", 0x2D}, {"DELETE", 0x2E},
    };
    for (const auto& [keyName, code] : kNamed) {
        if (key == keyName) {
            return code;
        }
    }
    // F12 gives n = 12 and 0x70 + 11 = 0x7B. F0 and F25 fall through to the failure at the end,
    // and F1A fails at its letter.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return std::nullopt;
            }
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 24) {
            return static_cast<WORD>(0x70 + n - 1);
        }
    }
    return std::nullopt;
}

}  // namespace

// Fills a local table and hands it over only when no line failed, so an error never comes with
// half a table. "Ctrl+Shift+A 100" becomes key 0x41 with the control and shift flags and command
// 100.
Parsed<AcceleratorTable> parseAccelerators(std::string_view text) {
    Parsed<AcceleratorTable> result;
    AcceleratorTable table;
    const bool ok = forEachLine(text, [&](int number, std::string_view line) {
        auto fail = [&](std::string message) {
            result.error = {number, std::move(message)};
            return false;
        };
        if (table.entries.size() >= kMaxEntries) {
            return fail("too many accelerators");
        }
        TextScanner scan(line);
        std::string_view chord = scan.word();
        if (chord.empty()) {
            return fail("expected a key such as Ctrl+A");
        }
        AcceleratorEntry entry;
        // Every part but the last is a modifier.
        for (std::size_t plus = chord.find('+'); plus != std::string_view::npos && plus + 1 < chord.size();
             plus = chord.find('+')) {
            const std::string modifier = upper(chord.substr(0, plus));
            if (modifier == "CTRL" || modifier == "CONTROL") {
                entry.flags |= kAccelControl;
            } else if (modifier == "SHIFT") {
                entry.flags |= kAccelShift;
            } else if (modifier == "ALT") {
                entry.flags |= kAccelAlt;
            } else {
                return fail("unknown modifier '" + std::string(chord.substr(0, plus)) + "'");
            }
            chord.remove_prefix(plus + 1);
        }
        const std::optional<WORD> key = virtualKey(chord);
        if (!key) {
            return fail("unknown key '" + std::string(chord) + "'");
        }
        entry.key = *key;
        const std::optional<long> command = scan.number();
        // Checked as a long before the cast to WORD, which would turn 65536 into 0 and 65537 into
        // 1.
        if (!command || *command < 1 || *command > 0xFFFF) {
            return fail("expected a command id 1..65535");
        }
        entry.command = static_cast<WORD>(*command);
        if (!scan.atEnd()) {
            return fail("unexpected text after the command");
        }
        table.entries.push_back(entry);
        return true;
    });
    if (ok) {
        result.value = std::move(table);
    }
    return result;
}

}  // namespace tessaro::resources
