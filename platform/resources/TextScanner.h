// The tokens every resource text format shares: lines, `#` comments, words, numbers
// (decimal or 0x hex, optionally negative) and double-quoted texts with the escapes
// \" \\ \n \t. Text is UTF-8 in the file and wide once read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::resources {

class TextScanner {
public:
    explicit TextScanner(std::string_view line) : rest_(line) {}

    // True when only blanks or a `#` comment remain.
    bool atEnd();
    // The next run of letters, digits, '_' and '+' (may be empty when none follows).
    std::string_view word();
    std::optional<long> number();
    // A quoted text; nothing (and error() says why) when none follows or it is malformed.
    std::optional<std::wstring> quoted();
    // Consumes `c` when it is the next non-blank character.
    bool accept(char c);

    const std::string& error() const { return error_; }

private:
    void skipBlanks();
    std::string_view rest_;
    std::string error_;
};

// Calls fn(lineNumber, line) for each line of text (without its line end) that holds more
// than blanks and a comment; stops and returns false as soon as fn returns false.
template <typename Fn>
bool forEachLine(std::string_view text, Fn&& fn) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (TextScanner(line).atEnd()) {
            continue;
        }
        if (!fn(number, line)) {
            return false;
        }
    }
    return true;
}

}  // namespace tessaro::resources
