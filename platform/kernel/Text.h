// UTF-8 <-> wide text. The whole program keeps text as wchar_t (UTF-32 on Linux); files,
// the registry store and libraries speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessaro::text {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring toWide(std::string_view utf8);
// Unpaired surrogates and values past U+10FFFF become U+FFFD.
std::string toUtf8(std::wstring_view wide);
// The same, appended to `out` (a caller that reuses one buffer allocates nothing).
void appendUtf8(std::string& out, std::wstring_view wide);

// Copies src into a fixed buffer of cchDest units, always terminated, cut to fit.
void copyTo(wchar_t* dest, std::size_t cchDest, std::wstring_view src);

}  // namespace tessaro::text
