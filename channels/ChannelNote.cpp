/*
 * Cuts notes to fixed fields by walking whole characters while counting UTF-16 units. Both copy
 * forms end in fitNote, whose result is a view into the caller's text.
 */
#include "channels/ChannelNote.h"

#include <cwchar>

namespace tessaro::channels {

std::wstring_view fitNote(std::wstring_view text, std::size_t cchField) {
    if (cchField == 0) return {};
    const std::size_t nul = text.find(L'\0');
    if (nul != std::wstring_view::npos) text = text.substr(0, nul);
    // One unit is kept for the terminator. A field of 4 has a budget of 3, so of two characters
    // taking 2 units each only the first fits.
    const std::size_t budget = cchField - 1;
    std::size_t units = 0;
    std::size_t count = 0;
    for (const wchar_t ch : text) {
        const std::size_t need = utf16Units(ch);
        if (units + need > budget) break;
        units += need;
        ++count;
    }
    return text.substr(0, count);
}

void copyNote(wchar_t* pszDest, std::size_t cchField, std::wstring_view source) {
    // Such a field has no room even for a terminator, so nothing is written.
    if (cchField == 0) return;
    const std::wstring_view fitted = fitNote(source, cchField);
    std::wmemcpy(pszDest, fitted.data(), fitted.size());
    pszDest[fitted.size()] = L'\0';
}

void copyNote(wchar_t* pszDest, std::size_t cchField, LPCWSTR pszSource) {
    copyNote(pszDest, cchField, pszSource ? std::wstring_view(pszSource) : std::wstring_view());
}

}  // namespace tessaro::channels
