// The bytes of a channel-list document, read by expat into the channels they hold. One
// pass does it all: expat finds the encoding (a byte order mark, the first bytes, the
// declaration), refuses what is not well-formed XML 1.0 and what contradicts its declared
// encoding, turns a CR or CRLF of text into LF, expands the predefined entities and the
// character references, and hands over the elements and text; no tree is built.
//
// A channel list declares nothing, and this reader expands no entity it did not declare
// itself, so a document type whose internal subset declares anything (an element, an
// attribute list, an entity, a notation) or refers to a parameter entity is refused, as
// is a reference to an entity expat had to skip. An internal subset that declares nothing
// (`<!DOCTYPE ChannelList []>`, or one holding only comments and processing instructions)
// cannot change what the document says, and is accepted as a conforming reader accepts it.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::channels {

// A channel's fields, in their order, as the writer names them and the reader expects them.
inline constexpr const char* kFieldNames[4] = {"Frequency", "Preset", "PresetIndex", "Note"};

// One channel as the document gives it: the working record after that channel's fields,
// with the note already cut to its field.
struct ParsedChannel {
    DWORD dwFrequency;
    BOOLEAN bPreset;
    INT nPresetIndex;
    std::wstring note;
};

// Every child of the root that is an element, or text that is not only white space, or a
// CDATA section, is one channel, in document order; comments and processing instructions
// are none. A channel's children 0..3 of the same kinds are its fields "Frequency",
// "Preset", "PresetIndex" and "Note" (see ChannelListDocument.h for how each is read).
// Nothing when the bytes are refused.
std::optional<std::vector<ParsedChannel>> parseChannelListDocument(const void* pData, std::size_t cbData);

}  // namespace tessaro::channels
