// Encodings that expat does not know itself (it knows UTF-8, UTF-16, ISO-8859-1 and
// US-ASCII), for a channel list saved by hand: "latin1", windows-1252, ISO-8859-15,
// KOI8-R... read through the C library's iconv, one byte at a time. A byte that is no
// character on its own is refused where it appears, so a multi-byte name such as "UTF8"
// reads plain ASCII and refuses the rest, and an encoding whose ASCII is not ASCII (UTF-32,
// UCS-2, EBCDIC) is refused by expat as a whole; so is a name iconv does not know.
#pragma once

#include <expat.h>

namespace tessaro::channels {

// An XML_UnknownEncodingHandler.
int XMLCALL singleByteEncoding(void* pUserData, const XML_Char* pszName, XML_Encoding* pInfo);

}  // namespace tessaro::channels
