// Notes are measured in UTF-16 code units, as the phone stores them: a character beyond
// U+FFFF takes two units. Text held here is one wchar_t per character, so the unit count
// and the cut are worked out per character and a pair is never split.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaro::channels {

// UTF-16 units that ch takes: 2 beyond U+FFFF, else 1.
constexpr std::size_t utf16Units(wchar_t ch) {
    return static_cast<std::uint32_t>(ch) > 0xFFFFu ? 2 : 1;
}

// The longest prefix of text (up to its first NUL) that fits in a field of cchField
// units with its terminator, i.e. at most cchField - 1 units, cut between characters.
std::wstring_view fitNote(std::wstring_view text, std::size_t cchField = MAX_PATH);

// Copies a note into a fixed field of cchField units, cut as fitNote says and always
// terminated. A null source gives the empty note.
void copyNote(wchar_t* pszDest, std::size_t cchField, LPCWSTR pszSource);
void copyNote(wchar_t* pszDest, std::size_t cchField, std::wstring_view source);

}  // namespace tessaro::channels
