// Whether UTF-8 text is a well-formed XML 1.0 document. pugixml is lenient (it takes a bare
// "&", two roots, text after the root, a duplicate attribute, control characters and
// invalid UTF-8 without a word), so the reader runs this over the text first and refuses
// what a conforming XML reader would refuse.
//
// Checked: one root element and nothing but comments, processing instructions and white
// space around it; the declaration only at the very start, with its version, encoding and
// standalone parts in order; start and end tags that match; attribute names unique per
// element and no "<" in attribute values; "]]>" never in text; "--" never inside a
// comment; every character one that XML 1.0 allows, in strict UTF-8; names made of name
// characters. References are the five predefined entities (lt gt amp apos quot) and
// character references to allowed characters only: a channel list declares no entities
// and this reader expands none, so a document type declaration is accepted only without
// an internal subset.
#pragma once

#include <string_view>

namespace tessaro::channels {

// A character XML 1.0 allows in a document: tab, LF, CR and U+0020 .. U+10FFFF, except
// the surrogates, U+FFFE and U+FFFF.
constexpr bool isXmlChar(char32_t ch) {
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD) ||
           (ch >= 0x10000 && ch <= 0x10FFFF);
}

bool isWellFormedXml(std::string_view utf8);

}  // namespace tessaro::channels
