#include "channels/XmlSingleByteEncoding.h"

#include <cstdint>

#include <iconv.h>

namespace tessaro::channels {

int XMLCALL singleByteEncoding(void*, const XML_Char* pszName, XML_Encoding* pInfo) {
    const iconv_t cd = ::iconv_open("UTF-32LE", pszName);
    if (cd == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // each byte from the initial state
        char in = static_cast<char>(byte);
        char* pIn = &in;
        std::size_t cbIn = 1;
        unsigned char out[16];
        char* pOut = reinterpret_cast<char*>(out);
        std::size_t cbOut = sizeof(out);
        // A byte that is no character on its own (one that begins a longer sequence, or
        // shifts a state) is one expat refuses where it meets it.
        if (::iconv(cd, &pIn, &cbIn, &pOut, &cbOut) == static_cast<std::size_t>(-1) || sizeof(out) - cbOut != 4) {
            pInfo->map[byte] = -1;
            continue;
        }
        pInfo->map[byte] = static_cast<int>(static_cast<std::uint32_t>(out[0]) | static_cast<std::uint32_t>(out[1]) << 8 |
                                            static_cast<std::uint32_t>(out[2]) << 16 |
                                            static_cast<std::uint32_t>(out[3]) << 24);
    }
    ::iconv_close(cd);
    pInfo->data = nullptr;
    pInfo->convert = nullptr;
    pInfo->release = nullptr;
    return XML_STATUS_OK;
}

}  // namespace tessaro::channels
