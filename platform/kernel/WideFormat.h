// wsprintfW with Windows semantics on a 32-bit wchar_t: %s and %ls take a wide string,
// %hs a narrow one, %c a wide character; %d %i %u %x %X %ld %lu %lx %lX with flags,
// width and zero padding (%02d, %04d, %08lx); %f %.2f; %%. Output is always terminated.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdarg>
#include <cstddef>

// Writes at most 1024 characters (with the terminator), as the phone's wsprintf does.
// The caller's buffer must hold them; prefer the bounded form.
int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
// Bounded form: never writes more than cchDest characters including the terminator.
// Returns the characters written without the terminator, or -1 when the output was cut.
int wnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, ...);
int wvnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, va_list args);

namespace tessaro::format {
// wsprintfW's 1024-character rule inside a buffer of cchDest characters: cut to fit,
// always terminated; returns the characters written.
int wsprintfWithin(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, ...);
}  // namespace tessaro::format

// Formatting into an array (the program's fixed buffers of 260 units) is held to the
// array's size, so a long folder name or note read from outside cannot run past its end.
// With arguments after the format this form is chosen over the one above.
template <std::size_t N, typename... Args>
int wsprintfW(wchar_t (&lpOut)[N], LPCWSTR lpFmt, Args... args) {
    static_assert(N > 0);
    return tessaro::format::wsprintfWithin(lpOut, N < 1024 ? static_cast<int>(N) : 1024, lpFmt, args...);
}
