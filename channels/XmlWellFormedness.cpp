/*
 * Checks a text by moving one cursor, m_pos, forward over a view of the caller's bytes, without
 * building a tree or copying names. document() sets the order: declaration, prolog, root element,
 * then what may trail it. The helpers below it consume what they recognise and return false
 * otherwise, and for nearly all of them a false ends the whole check, wherever the cursor then
 * stands. misc() is the exception, since its false may only mean "not mine"; m_bFailed tells the
 * two apart. The position is not rewound for a second run, so a Checker serves one call of
 * document().
 */
#include "channels/XmlWellFormedness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro::channels {
namespace {

// Not a character: what a bad UTF-8 sequence or the end of the text decodes to.
constexpr char32_t kNoChar = 0xFFFFFFFFu;

constexpr bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

constexpr bool isAsciiLetter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
constexpr bool isDigit(char32_t ch) { return ch >= '0' && ch <= '9'; }

// kNoChar lies above the last range, so a failed decode is never a name character and callers need
// no separate test for it.
constexpr bool isNameStartChar(char32_t ch) {
    return isAsciiLetter(ch) || ch == ':' || ch == '_' || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD8 && ch <= 0xF6) ||
           (ch >= 0xF8 && ch <= 0x2FF) || (ch >= 0x370 && ch <= 0x37D) || (ch >= 0x37F && ch <= 0x1FFF) ||
           (ch >= 0x200C && ch <= 0x200D) || (ch >= 0x2070 && ch <= 0x218F) || (ch >= 0x2C00 && ch <= 0x2FEF) ||
           (ch >= 0x3001 && ch <= 0xD7FF) || (ch >= 0xF900 && ch <= 0xFDCF) || (ch >= 0xFDF0 && ch <= 0xFFFD) ||
           (ch >= 0x10000 && ch <= 0xEFFFF);
}

// Digits, "-" and "." may continue a name but not begin one: "a-1" is a name, "-a" is not.
constexpr bool isNameChar(char32_t ch) {
    return isNameStartChar(ch) || isDigit(ch) || ch == '-' || ch == '.' || ch == 0xB7 ||
           (ch >= 0x300 && ch <= 0x36F) || (ch >= 0x203F && ch <= 0x2040);
}

// The apostrophe is in the set and the double quote is not. Between apostrophes, quoted() takes an
// apostrophe as the end before this test sees it.
constexpr bool isPubidChar(char ch) {
    return isAsciiLetter(static_cast<unsigned char>(ch)) || isDigit(static_cast<unsigned char>(ch)) || ch == ' ' ||
           ch == '\r' || ch == '\n' || std::string_view("-'()+,./:=?;!*#@$_%").find(ch) != std::string_view::npos;
}

// `lower` must consist of lowercase ASCII letters. Setting bit 0x20 turns 'X' (0x58) into 'x'
// (0x78), but it would also merge some pairs of punctuation marks.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] | 0x20) != lower[i]) return false;
    }
    return true;
}

// One pass over the text, by the grammar of XML 1.0. Elements are walked with a stack of
// open names, not by recursion, so a deep nest costs no call stack.
class Checker {
public:
    explicit Checker(std::string_view text) : m_text(text) {}

    bool document() {
        // The sixth character separates the declaration from an instruction such as
        // "<?xml-stylesheet", which is left to misc(). The size test guards the index.
        if (startsWith("<?xml") && m_text.size() > 5 && (isSpace(m_text[5]) || m_text[5] == '?')) {
            if (!declaration()) return false;
        }
        bool bDoctype = false;
        for (;;) {  // the prolog: misc, at most one document type, then the root
            if (misc()) continue;
            if (m_bFailed) return false;
            // A second document type is not skipped here, so the loop ends and startTag() refuses
            // it, because "!" cannot start a name.
            if (!bDoctype && skip("<!DOCTYPE")) {
                if (!doctype()) return false;
                bDoctype = true;
                continue;
            }
            break;
        }
        if (!startsWith("<") || !element()) return false;
        // Each true from misc() means at least one character was consumed, so the loop ends.
        while (misc()) {
        }
        // The end must be reached: with "<a/><b/>" the cursor still stands at "<b/>" and the text
        // is refused.
        return !m_bFailed && atEnd();
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // substr() throws if m_pos is past the size, so every advance must stop at the end at the
    // latest. At the end it gives an empty view, which matches no literal.
    bool startsWith(std::string_view s) const { return m_text.substr(m_pos).starts_with(s); }
    bool skip(std::string_view s) {
        if (!startsWith(s)) return false;
        m_pos += s.size();
        return true;
    }
    bool skip(char ch) {
        if (atEnd() || m_text[m_pos] != ch) return false;
        ++m_pos;
        return true;
    }
    // The result says whether any space was there, for callers where the grammar demands some.
    bool skipSpace() {
        const std::size_t start = m_pos;
        while (!atEnd() && isSpace(m_text[m_pos])) ++m_pos;
        return m_pos != start;
    }
    bool fail() {
        m_bFailed = true;
        return false;
    }

    // Decodes the character at the position and moves past it. Strict UTF-8: no overlong
    // forms, no surrogates, nothing past U+10FFFF.
    char32_t next() {
        // On failure the position does not move, so a caller must stop on kNoChar; looping on
        // would decode the same byte forever.
        if (atEnd()) return kNoChar;
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_text.data() + m_pos);
        const std::uint8_t lead = p[0];
        if (lead < 0x80) {
            ++m_pos;
            return lead;
        }
        std::size_t cbMore;
        char32_t ch;
        char32_t least;
        // E2 82 AC gives 2, then 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC. Continuation
        // bytes and the leads C0, C1 and F5 upwards match no branch and are refused.
        if (lead >= 0xC2 && lead <= 0xDF) cbMore = 1, ch = lead & 0x1Fu, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) cbMore = 2, ch = lead & 0x0Fu, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) cbMore = 3, ch = lead & 0x07u, least = 0x10000;
        else return kNoChar;
        // The remaining size includes the lead byte, so a three-byte form needs more than 2 left.
        // This keeps p[i] inside the text.
        if (m_text.size() - m_pos <= cbMore) return kNoChar;
        for (std::size_t i = 1; i <= cbMore; ++i) {
            if ((p[i] & 0xC0) != 0x80) return kNoChar;
            ch = ch << 6 | (p[i] & 0x3Fu);
        }
        // `least` catches overlong forms: E0 80 AF decodes to 0x2F, below 0x800. F4 90 80 80 has a
        // valid lead but gives 0x110000, past the upper limit.
        if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return kNoChar;
        m_pos += cbMore + 1;
        return ch;
    }

    // Stores a view into the text, and only on success. Callers that need just the syntax, such as
    // doctype(), pass nothing.
    bool name(std::string_view* pName = nullptr) {
        const std::size_t start = m_pos;
        if (!isNameStartChar(next())) return false;
        for (;;) {
            const std::size_t at = m_pos;
            // ASCII is tested straight from the byte; only longer sequences go through next().
            if (!atEnd() && static_cast<std::uint8_t>(m_text[m_pos]) < 0x80) {
                if (!isNameChar(static_cast<std::uint8_t>(m_text[m_pos]))) break;
                ++m_pos;
                continue;
            }
            if (!isNameChar(next())) {
                // next() has already passed the character that ends the name, so step back and let
                // the caller see it. Bad UTF-8 also ends the name here and then fails as whatever
                // the caller expects next.
                m_pos = at;
                break;
            }
        }
        if (pName) *pName = m_text.substr(start, m_pos - start);
        return true;
    }

    bool eq() {
        skipSpace();
        if (!skip('=')) return false;
        skipSpace();
        return true;
    }

    // Characters up to and past the terminator, each one XML allows.
    bool charsUntil(std::string_view terminator) {
        // The terminator is tried before each character, so "]]]>" still closes a CDATA section,
        // one "]" later. At the end of the text next() gives kNoChar, which refuses an unclosed
        // construct.
        for (;;) {
            if (skip(terminator)) return true;
            if (!isXmlChar(next())) return false;
        }
    }

    // After "&": a predefined entity or a character reference to an allowed character.
    bool reference() {
        if (skip('#')) {
            // Only a lowercase "x" marks hexadecimal; "&#X41;" fails below because "X" is no
            // decimal digit.
            const bool bHex = skip('x');
            char32_t value = 0;
            std::size_t nDigits = 0;
            for (; !atEnd() && m_text[m_pos] != ';'; ++m_pos, ++nDigits) {
                const char ch = m_text[m_pos];
                unsigned digit;
                if (isDigit(static_cast<unsigned char>(ch))) digit = static_cast<unsigned>(ch - '0');
                else if (bHex && (ch | 0x20) >= 'a' && (ch | 0x20) <= 'f') digit = static_cast<unsigned>((ch | 0x20) - 'a' + 10);
                else return false;
                // The largest value still multiplied is 0x10FFFF, and 0x10FFFF * 16 + 15 =
                // 0x10FFFFFF fits in 32 bits, so a long run of digits cannot wrap round to an
                // allowed character.
                if (value <= 0x10FFFF) value = value * (bHex ? 16 : 10) + digit;  // once out of range, stays out
            }
            // The digit count refuses "&#;" and "&#x;", and isXmlChar() refuses "&#0;" and
            // surrogates.
            return nDigits > 0 && skip(';') && isXmlChar(value);
        }
        std::string_view entity;
        if (!name(&entity) || !skip(';')) return false;
        return entity == "lt" || entity == "gt" || entity == "amp" || entity == "apos" || entity == "quot";
    }

    // Text of an element, up to the next "<" or the end.
    bool charData() {
        while (!atEnd()) {
            const auto byte = static_cast<std::uint8_t>(m_text[m_pos]);
            if (byte == '<') return true;
            if (byte == '&') {
                ++m_pos;
                if (!reference()) return false;
            } else if (byte == ']' && startsWith("]]>")) {
                return false;
            } else if (byte < 0x80) {
                if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
                ++m_pos;
            } else if (!isXmlChar(next())) {
                return false;
            }
        }
        // Running out of text is no error at this level; element() refuses it, because a tag is
        // still open.
        return true;
    }

    // After "<!--".
    bool comment() {
        for (;;) {
            // The first "--" has to be the end, so "<!-- a --->" fails: after "--" comes "-"
            // instead of ">".
            if (skip("--")) return skip('>');
            if (!isXmlChar(next())) return false;
        }
    }

    // After "<?": any target but "xml" in any case, which only the declaration may use.
    bool processingInstruction() {
        std::string_view target;
        if (!name(&target) || equalsIgnoringCase(target, "xml")) return false;
        // A bare target may close at once, but data needs white space before it: "<?a?>" passes
        // and "<?a!?>" does not.
        if (skip("?>")) return true;
        return skipSpace() && charsUntil("?>");
    }

    // `accept` must refuse kNoChar: that is what ends the loop when the closing quote is missing.
    // The lambdas passed in capture nothing, as a plain function pointer requires.
    bool quoted(bool (*accept)(char32_t, char quote)) {
        if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return false;
        const char quote = m_text[m_pos++];
        for (;;) {
            if (skip(quote)) return true;
            if (!accept(next(), quote)) return false;
        }
    }

    // At "<?xml": version, then encoding and standalone if present, in that order.
    bool declaration() {
        // document() has already matched these five characters.
        m_pos += 5;
        bool bSpace = skipSpace();
        if (!bSpace || !skip("version") || !eq()) return false;
        if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return false;
        const char quote = m_text[m_pos++];
        // Any "1." followed by digits is accepted, so "1.0" and "1.1" pass and "2.0" fails.
        if (!skip("1.")) return false;
        const std::size_t firstDigit = m_pos;
        while (!atEnd() && isDigit(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
        if (m_pos == firstDigit || !skip(quote)) return false;
        bSpace = skipSpace();
        if (bSpace && skip("encoding")) {
            if (!eq() || atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return false;
            const char encodingQuote = m_text[m_pos++];
            // Only the form of the encoding name is checked; the text is decoded as UTF-8 whatever
            // it says.
            if (!isAsciiLetter(next())) return false;
            while (!atEnd() && m_text[m_pos] != encodingQuote) {
                const char ch = m_text[m_pos++];
                if (!isAsciiLetter(static_cast<unsigned char>(ch)) && !isDigit(static_cast<unsigned char>(ch)) &&
                    ch != '.' && ch != '_' && ch != '-') {
                    return false;
                }
            }
            if (!skip(encodingQuote)) return false;
            bSpace = skipSpace();
        }
        // bSpace holds the space after the last part read, version or encoding, so either may come
        // directly before this one. An encoding placed after standalone fails at the closing "?>".
        if (bSpace && skip("standalone")) {
            if (!eq()) return false;
            if (!skip("'yes'") && !skip("\"yes\"") && !skip("'no'") && !skip("\"no\"")) return false;
            skipSpace();
        }
        return skip("?>");
    }

    // After "<!DOCTYPE": a name and an external identifier; an internal subset is refused
    // (it would declare entities this reader does not expand).
    bool doctype() {
        if (!skipSpace() || !name()) return false;
        if (skipSpace()) {
            const auto systemLiteral = [](char32_t ch, char) { return isXmlChar(ch); };
            // The range test has to come before the casts: U+0141 cut down to a char would pass as
            // "A" (0x41).
            const auto pubidLiteral = [](char32_t ch, char quote) {
                return ch < 0x80 && static_cast<char>(ch) != quote && isPubidChar(static_cast<char>(ch));
            };
            if (skip("SYSTEM")) {
                if (!skipSpace() || !quoted(systemLiteral)) return false;
            } else if (skip("PUBLIC")) {
                if (!skipSpace() || !quoted(pubidLiteral) || !skipSpace() || !quoted(systemLiteral)) return false;
            }
            skipSpace();
        }
        // An internal subset fails here, since its "[" is not ">".
        return skip('>');
    }

    // One comment, processing instruction or run of white space outside the root. False
    // at anything else; m_bFailed tells a malformed one from something that is none.
    bool misc() {
        if (skipSpace()) return true;
        // The opener is already consumed, so a bad comment has to be marked as failed; otherwise
        // document() would go on in the middle of it.
        if (skip("<!--")) return comment() || fail();
        if (startsWith("<?")) {
            m_pos += 2;
            return processingInstruction() || fail();
        }
        // Nothing was consumed on this path, so document() can try a document type or the root at
        // the same position.
        return false;
    }

    // At "<" + name: the start tag, with its attributes, unique by name.
    bool startTag(std::string_view* pName, bool* pbEmpty) {
        ++m_pos;
        if (!name(pName)) return false;
        m_attributes.clear();
        for (;;) {
            // Space is optional before the end of the tag but required before an attribute, so
            // a="1"b="2" is refused.
            const bool bSpace = skipSpace();
            if (skip("/>")) {
                *pbEmpty = true;
                break;
            }
            if (skip('>')) {
                *pbEmpty = false;
                break;
            }
            std::string_view attribute;
            if (!bSpace || !name(&attribute) || !eq() || !attributeValue()) return false;
            m_attributes.push_back(attribute);
        }
        return attributesUnique();
    }

    // A quoted value: references, and characters but "<".
    bool attributeValue() {
        if (atEnd() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) return false;
        const char quote = m_text[m_pos++];
        for (;;) {
            if (skip(quote)) return true;
            // References are taken before plain characters, which lets "&lt;" pass while a raw "<"
            // is refused.
            if (skip('&')) {
                if (!reference()) return false;
                continue;
            }
            const char32_t ch = next();
            if (!isXmlChar(ch) || ch == '<') return false;
        }
    }

    // Up to eight names are compared pairwise, at most 28 comparisons. Longer lists are sorted
    // first, which puts equal names side by side and loses the order of the attributes.
    bool attributesUnique() {
        if (m_attributes.size() < 2) return true;
        if (m_attributes.size() <= 8) {
            for (std::size_t i = 0; i < m_attributes.size(); ++i) {
                for (std::size_t j = i + 1; j < m_attributes.size(); ++j) {
                    if (m_attributes[i] == m_attributes[j]) return false;
                }
            }
            return true;
        }
        std::sort(m_attributes.begin(), m_attributes.end());
        return std::adjacent_find(m_attributes.begin(), m_attributes.end()) == m_attributes.end();
    }

    // At "<" of the root: the root and everything inside it.
    bool element() {
        // Each outer round reads one start tag; the inner loop then takes content and end tags
        // until a child begins or nothing is open. For "<a><b/></a>", "a" is pushed, the inner
        // loop breaks at "<b/>", the next round reads "b" without pushing it, and "</a>" empties
        // the stack.
        do {
            std::string_view tag;
            bool bEmpty = false;
            if (!startTag(&tag, &bEmpty)) return false;
            if (!bEmpty) m_open.push_back(tag);
            while (!m_open.empty()) {
                if (!charData() || atEnd()) return false;
                if (skip("</")) {
                    std::string_view end;
                    // An end tag must match the innermost open name, so "<a><b></a>" fails here.
                    if (!name(&end) || end != m_open.back()) return false;
                    skipSpace();
                    if (!skip('>')) return false;
                    m_open.pop_back();
                } else if (skip("<!--")) {
                    if (!comment()) return false;
                } else if (skip("<![CDATA[")) {
                    if (!charsUntil("]]>")) return false;
                } else if (skip("<?")) {
                    if (!processingInstruction()) return false;
                } else {
                    // Unknown "<!" markup also lands here and fails in startTag(), which finds no
                    // name after "<".
                    break;  // a child element
                }
            }
        } while (!m_open.empty());
        return true;
    }

    // Not owned: the caller's text must outlive the Checker, as must the views held in both
    // vectors.
    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_bFailed = false;
    // Innermost element last; it is empty before the root opens and again once the root closes.
    std::vector<std::string_view> m_open;
    // Names of the current tag only; startTag() clears it and so reuses its storage.
    std::vector<std::string_view> m_attributes;
};

}  // namespace

bool isWellFormedXml(std::string_view utf8) { return Checker(utf8).document(); }

}  // namespace tessaro::channels
