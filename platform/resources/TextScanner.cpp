/*
 * Reads tokens from the front of one line, held as a view that shrinks as tokens are consumed.
 * Each reading method skips blanks first, then takes what it recognises. number and quoted leave
 * the token in place when they fail and put the reason in error_, so a caller can try another kind
 * of token or report the message.
 */
#include "platform/resources/TextScanner.h"

#include "platform/kernel/Text.h"

#include <cctype>
#include <charconv>

namespace tessaro::resources {

void TextScanner::skipBlanks() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) {
        rest_.remove_prefix(1);
    }
}

bool TextScanner::atEnd() {
    skipBlanks();
    return rest_.empty() || rest_.front() == '#';
}

bool TextScanner::accept(char c) {
    skipBlanks();
    if (!rest_.empty() && rest_.front() == c) {
        rest_.remove_prefix(1);
        return true;
    }
    return false;
}

// "Ctrl+F1" comes back as one word because '+' counts as part of it. The result points into the
// scanned text and must not outlive it.
std::string_view TextScanner::word() {
    skipBlanks();
    std::size_t n = 0;
    while (n < rest_.size()) {
        const unsigned char c = static_cast<unsigned char>(rest_[n]);
        if (!std::isalnum(c) && c != '_' && c != '+') {
            break;
        }
        ++n;
    }
    const std::string_view result = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return result;
}

std::optional<long> TextScanner::number() {
    skipBlanks();
    std::string_view s = rest_;
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are required so that a digit can follow the prefix. A bare "0x" is
    // read as decimal 0 and then refused because of the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc{} || value > 0xFFFFFFFFL) {
        error_ = "expected a number";
        return std::nullopt;
    }
    // A number runs up to a blank, a separator or the end of the line.
    if (end != s.data() + s.size() && std::isalnum(static_cast<unsigned char>(*end))) {
        error_ = "expected a number";
        return std::nullopt;
    }
    // end lies in the same buffer as rest_, so the difference also covers sign and prefix: "-0x1F"
    // consumes five characters and returns -31.
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return negative ? -value : value;
}

std::optional<std::wstring> TextScanner::quoted() {
    skipBlanks();
    if (rest_.empty() || rest_.front() != '"') {
        error_ = "expected a quoted text";
        return std::nullopt;
    }
    // Bytes are gathered first and converted once at the closing quote, so a multi-byte UTF-8
    // character is not split.
    std::string bytes;
    for (std::size_t i = 1; i < rest_.size(); ++i) {
        const char c = rest_[i];
        if (c == '"') {
            rest_.remove_prefix(i + 1);
            return text::toWide(bytes);
        }
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as unterminated text.
        if (++i == rest_.size()) {
            break;
        }
        switch (rest_[i]) {
            case '"': bytes.push_back('"'); break;
            case '\\': bytes.push_back('\\'); break;
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            default:
                error_ = std::string("unknown escape \\") + rest_[i];
                return std::nullopt;
        }
    }
    error_ = "unterminated quoted text";
    return std::nullopt;
}

}  // namespace tessaro::resources
