/*
 * Turns the bytes of an XML document into UTF-8 text. The encoding is detected first, along with
 * the size of a byte order mark to skip; UTF-8 input is then passed through as a view, and other
 * input is converted character by character into the caller's string. The result borrows from the
 * input or from that string, so whichever it views must outlive it unchanged. UTF-16 and UTF-32
 * decoding stops at the first invalid value, and the whole document is then refused.
 */
#include "channels/XmlDocumentText.h"

#include <cstdint>

namespace tessaro::channels {
namespace {

enum class Encoding { Utf8, Utf16Be, Utf16Le, Utf32Be, Utf32Le, Latin1 };

// Expects a code point already checked by the caller: at most 0x10FFFF and no surrogate. The
// ranges select one to four bytes; U+20AC, for example, takes three and becomes E2 82 AC.
void appendUtf8(std::string* pOut, char32_t ch) {
    if (ch < 0x80) {
        pOut->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        pOut->push_back(static_cast<char>(0xC0 | (ch >> 6)));
        pOut->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        pOut->push_back(static_cast<char>(0xE0 | (ch >> 12)));
        pOut->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        pOut->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        pOut->push_back(static_cast<char>(0xF0 | (ch >> 18)));
        pOut->push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        pOut->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        pOut->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// The second argument must already be in lower case. Only A to Z are folded, independent of the
// locale.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (ch != lower[i]) return false;
    }
    return true;
}

// The value of encoding="..." in a declaration at the start of 8-bit text, if any. Only
// finds the name; whether the declaration is well formed is the checker's business.
std::string_view declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    // Limits the search to the declaration, so the word "encoding" further down in the document is
    // not picked up. Without a closing "?>" the rest of the text is searched.
    const std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t i = declaration.find("encoding");
    if (i == std::string_view::npos) return {};
    // Steps over the eight letters of "encoding".
    i += 8;
    const auto skipSpace = [&] {
        while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' ||
                                          declaration[i] == '\n')) {
            ++i;
        }
    };
    skipSpace();
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    skipSpace();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const char quote = declaration[i++];
    // The value ends at the same kind of quote that opened it; without one the result is empty,
    // like a missing name.
    const std::size_t end = declaration.find(quote, i);
    return end == std::string_view::npos ? std::string_view() : declaration.substr(i, end - i);
}

Encoding detect(const std::uint8_t* p, std::size_t cb, std::size_t* pcbMark) {
    *pcbMark = 0;
    const auto starts = [&](std::initializer_list<std::uint8_t> bytes) {
        // Keeps the comparison inside the data when the document is shorter than the pattern, or
        // empty.
        if (cb < bytes.size()) return false;
        std::size_t i = 0;
        for (const std::uint8_t b : bytes) {
            if (p[i++] != b) return false;
        }
        return true;
    };
    // The four-byte marks are tested first because FF FE 00 00 begins with FF FE, the mark of
    // little-endian UTF-16. The patterns without a mark follow the same order for the same reason.
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return *pcbMark = 4, Encoding::Utf32Be;
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return *pcbMark = 4, Encoding::Utf32Le;
    if (starts({0xFE, 0xFF})) return *pcbMark = 2, Encoding::Utf16Be;
    if (starts({0xFF, 0xFE})) return *pcbMark = 2, Encoding::Utf16Le;
    if (starts({0xEF, 0xBB, 0xBF})) return *pcbMark = 3, Encoding::Utf8;
    // No mark: a document begins with "<", which shows the width and the byte order.
    if (starts({0x00, 0x00, 0x00, 0x3C})) return Encoding::Utf32Be;
    if (starts({0x3C, 0x00, 0x00, 0x00})) return Encoding::Utf32Le;
    if (starts({0x00, 0x3C})) return Encoding::Utf16Be;
    if (starts({0x3C, 0x00})) return Encoding::Utf16Le;
    // Reached only when the bytes look like 8-bit text, so the declaration can be read directly.
    // An empty name matches neither comparison and leads to UTF-8.
    const std::string_view name = declaredEncoding(std::string_view(reinterpret_cast<const char*>(p), cb));
    if (equalsIgnoringCase(name, "iso-8859-1") || equalsIgnoringCase(name, "latin1")) return Encoding::Latin1;
    return Encoding::Utf8;
}

bool decodeUtf16(const std::uint8_t* p, std::size_t cb, bool bBigEndian, std::string* pOut) {
    if (cb % 2 != 0) return false;
    const auto unit = [&](std::size_t i) -> char32_t {
        return bBigEndian ? static_cast<char32_t>(p[i] << 8 | p[i + 1]) : static_cast<char32_t>(p[i + 1] << 8 | p[i]);
    };
    // One byte per unit is exact for ASCII; other text makes the string grow.
    pOut->reserve(cb / 2);
    for (std::size_t i = 0; i < cb; i += 2) {
        char32_t ch = unit(i);
        // A low surrogate is valid only behind a high one, and that case consumes it below, so
        // meeting one here means it stands alone.
        if (ch >= 0xDC00 && ch <= 0xDFFF) return false;
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 2 >= cb) return false;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half supplies ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low half in addition to the loop's own step.
            i += 2;
        }
        appendUtf8(pOut, ch);
    }
    return true;
}

bool decodeUtf32(const std::uint8_t* p, std::size_t cb, bool bBigEndian, std::string* pOut) {
    if (cb % 4 != 0) return false;
    pOut->reserve(cb / 4);
    for (std::size_t i = 0; i < cb; i += 4) {
        // The bytes are widened before the shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        const char32_t ch = bBigEndian ? static_cast<char32_t>(p[i]) << 24 | static_cast<char32_t>(p[i + 1]) << 16 |
                                             static_cast<char32_t>(p[i + 2]) << 8 | p[i + 3]
                                       : static_cast<char32_t>(p[i + 3]) << 24 | static_cast<char32_t>(p[i + 2]) << 16 |
                                             static_cast<char32_t>(p[i + 1]) << 8 | p[i];
        // Surrogates are not characters in UTF-32, and appendUtf8 would encode them without
        // complaint.
        if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
        appendUtf8(pOut, ch);
    }
    return true;
}

}  // namespace

std::optional<std::string_view> documentTextAsUtf8(const void* pData, std::size_t cbData, std::string* pStorage) {
    const auto* p = static_cast<const std::uint8_t*>(pData);
    std::size_t cbMark = 0;
    const Encoding encoding = detect(p, cbData, &cbMark);
    // With the mark skipped, decoding starts on the first character, and the length checks apply
    // to the remaining bytes.
    p += cbMark;
    cbData -= cbMark;
    pStorage->clear();
    bool bDecoded = true;
    switch (encoding) {
    // No conversion takes place, so the storage stays empty and the view points into the input.
    case Encoding::Utf8: return std::string_view(reinterpret_cast<const char*>(p), cbData);
    case Encoding::Utf16Be: bDecoded = decodeUtf16(p, cbData, true, pStorage); break;
    case Encoding::Utf16Le: bDecoded = decodeUtf16(p, cbData, false, pStorage); break;
    case Encoding::Utf32Be: bDecoded = decodeUtf32(p, cbData, true, pStorage); break;
    case Encoding::Utf32Le: bDecoded = decodeUtf32(p, cbData, false, pStorage); break;
    case Encoding::Latin1:
        pStorage->reserve(cbData + cbData / 8);
        // A Latin-1 byte equals its code point, so no value can fail: E9 becomes C3 A9. Bytes from
        // 0x80 up take two bytes each, for which the reserve above allows some extra room.
        for (std::size_t i = 0; i < cbData; ++i) appendUtf8(pStorage, p[i]);
        break;
    }
    // The storage may hold the part converted before the failure; returning nothing keeps it from
    // being taken for the document.
    if (!bDecoded) return std::nullopt;
    return std::string_view(*pStorage);
}

}  // namespace tessaro::channels
