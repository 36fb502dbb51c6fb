// The channel-list document in memory: the XML text of a list, and its reading back into
// the list manager. Files are the business of ChannelListFile; this is only the format.
//
//   <?xml version='1.0'?><ChannelList><Channel><Frequency>8750</Frequency><Preset>-1</Preset>
//   <PresetIndex>1</PresetIndex><Note>Jazz</Note></Channel>...</ChannelList>
//
// written as one line, UTF-8, no whitespace between elements, "-1"/"0" for the preset flag
// and an empty Note element for an empty note. A CR of a note is written "&#13;", and a
// character XML does not allow as U+FFFD, so every XML reader reads the note back.
#pragma once

#include "channels/ChannelListManager.h"

#include <cstddef>
#include <string>

namespace tessaro::channels {

// The document of every entry of the list, in list order.
std::string writeChannelListDocument(const CChannelListManager& manager);

// Reads bytes (UTF-8 or UTF-16, with or without a BOM, or an 8-bit encoding the
// declaration names) and, when they are a well-formed XML document, empties the list and
// adds the channels of the document, field by field: each child of the root is a channel
// whose children 0..3 are "Frequency", "Preset", "PresetIndex" and "Note"; a child
// missing, misnamed or not parsing leaves that field as the channel before left it (the
// working record is zeroed once, before the first channel), and a frequency already in
// the list is dropped. A raw CR or CRLF of a note reads as LF, as every XML reader reads
// it; the "&#13;" this writer writes reads as CR. Returns false, with the list untouched,
// when the bytes are refused (see ChannelListParse.h).
bool readChannelListDocument(CChannelListManager& manager, const void* pData, std::size_t cbData);

}  // namespace tessaro::channels
