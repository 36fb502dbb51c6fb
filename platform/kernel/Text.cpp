/*
 * Converts text between UTF-8 and wide strings that hold one whole code point per wchar_t, and
 * copies wide text into fixed buffers. Neither conversion reports an error: input that is no valid
 * code point comes out as U+FFFD and the work goes on. toUtf8 is appendUtf8 on an empty string, so
 * both encode alike. The functions share no mutable state.
 */
#include "platform/kernel/Text.h"

#include <algorithm>

namespace tessaro::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::wstring toWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF, so they
        // keep length 0 and count as bad leads.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        // A bad lead byte, or a sequence cut short, is one replacement character; the
        // bytes after it are read again as the start of the next character.
        std::size_t taken = 1;
        bool valid = length != 0;
        while (valid && taken < length) {
            if (i + taken >= utf8.size() || !isContinuation(static_cast<unsigned char>(utf8[i + taken]))) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + taken]) & 0x3F);
            ++taken;
        }
        // The lead byte alone does not rule out overlong forms or surrogates: E0 80 80 decodes to
        // 0, below the minimum 0x800, and all three bytes become one replacement.
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        out.push_back(static_cast<wchar_t>(valid ? c : kReplacement));
        i += taken;
    }
    return out;
}

std::string toUtf8(std::wstring_view wide) {
    std::string out;
    appendUtf8(out, wide);
    return out;
}

void appendUtf8(std::string& out, std::wstring_view wide) {
    // Room for the longest encoding first, then bytes through a pointer: a push_back per
    // byte costs more than the encoding itself.
    const std::size_t start = out.size();
    out.resize(start + 4 * wide.size());
    char* at = out.data() + start;
    const wchar_t* from = wide.data();
    const wchar_t* const end = from + wide.size();
    while (from < end) {
        // Debug lines are mostly ASCII: eight characters at a time while they are.
        if (end - from >= 8) {
            // A bit above 0x7F in any of the eight survives the OR, so one comparison tests the
            // whole block.
            char32_t any = 0;
            for (int i = 0; i < 8; ++i) any |= static_cast<char32_t>(from[i]);
            if (any < 0x80) {
                for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(from[i]);
                at += 8;
                from += 8;
                continue;
            }
        }
        // Unsigned from here on, so a negative wchar_t is replaced below instead of passing as
        // ASCII.
        auto c = static_cast<char32_t>(*from++);
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
            continue;
        }
        // Surrogate pairs are not joined; each half becomes its own replacement.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x800) {
            *at++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *at++ = static_cast<char>(0xE0 | (c >> 12));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | (c >> 18));
            *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void copyTo(wchar_t* dest, std::size_t cchDest, std::wstring_view src) {
    if (!dest || cchDest == 0) return;
    // One place is kept for the terminator, so longer text is cut silently: "hello" into 4 places
    // gives "hel".
    const std::size_t n = std::min(src.size(), cchDest - 1);
    std::copy_n(src.data(), n, dest);
    dest[n] = L'\0';
}

}  // namespace tessaro::text
