// The characters of an XML document's bytes, as UTF-8: the encoding is found from a byte
// order mark, from the first bytes of "<?xml" in UTF-16 or UTF-32, or from the encoding
// the declaration names ("ISO-8859-1" or "latin1"; any other name is read as UTF-8).
// The well-formedness check and the document model then read the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::channels {

// The document's text in UTF-8, without a byte order mark: a view of the bytes themselves
// when they are UTF-8, otherwise of *pStorage, which holds the converted text. Nothing
// when UTF-16 or UTF-32 bytes do not decode (a lone surrogate, a value past U+10FFFF, a
// length that is no whole number of units). UTF-8 is not checked here.
std::optional<std::string_view> documentTextAsUtf8(const void* pData, std::size_t cbData, std::string* pStorage);

}  // namespace tessaro::channels
