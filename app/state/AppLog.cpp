/*
 * Builds each debug line in one stack buffer and passes it to the debugger in a single call, so
 * lines from different threads do not mix.
 */
#include "app/state/AppLog.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"

#include <cstdarg>
#include <cwchar>

void AppLog(LPCWSTR pszFormat, ...) {
    static constexpr WCHAR kPrefix[] = L"[TESSARO APP] ";
    constexpr int cchPrefix = static_cast<int>(sizeof kPrefix / sizeof kPrefix[0]) - 1;
    constexpr int cchText = 512;
    // Text takes at most 511 units plus its null; the 3 extra hold CR, LF and null.
    WCHAR szLine[cchPrefix + cchText + 3];
    std::wmemcpy(szLine, kPrefix, cchPrefix);
    va_list args;
    va_start(args, pszFormat);
    wvnsprintfW(szLine + cchPrefix, cchText, pszFormat, args);
    va_end(args);
    std::size_t cch = std::wcslen(szLine);
    std::wmemcpy(szLine + cch, L"\r\n", 3);
    OutputDebugStringW(szLine);
}
