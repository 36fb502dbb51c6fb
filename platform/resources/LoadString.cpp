/*
 * Looks a string up by id in the program's own string table and either copies it into the caller's
 * buffer or, for a buffer size of 0, hands out a pointer to it. Failures return 0 and set the last
 * error.
 */
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/resources/StringTable.h"

#include <algorithm>
#include <cwchar>

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    using namespace tessaro::resources;
    if (lpBuffer == nullptr || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!isOwnModule(hInstance)) {
        // With size 0 lpBuffer is really the address of a pointer, so a failure leaves it
        // untouched.
        if (cchBufferMax > 0) {
            lpBuffer[0] = L'\0';
        }
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const StringTable& strings = programStrings();
    const auto it = strings.find(uID);
    if (it == strings.end()) {
        if (cchBufferMax > 0) {
            lpBuffer[0] = L'\0';
        }
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const std::wstring& text = it->second;
    if (cchBufferMax == 0) {
        // The caller receives a pointer to the table's own copy, which lives for the run.
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = text.c_str();
        return static_cast<int>(text.size());
    }
    // A longer text is cut: 5 characters into a buffer of 4 copies 3, adds the null and returns 3.
    // The size is at least 1 here, so the subtraction cannot wrap.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(cchBufferMax) - 1);
    std::wmemcpy(lpBuffer, text.data(), count);
    lpBuffer[count] = L'\0';
    return static_cast<int>(count);
}
