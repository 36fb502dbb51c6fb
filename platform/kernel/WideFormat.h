// wsprintfW with Windows semantics on a 32-bit wchar_t: %s and %ls take a wide string,
// %hs a narrow one, %c a wide character; %d %i %u %x %X %ld %lu %lx %lX with flags,
// width and zero padding (%02d, %04d, %08lx); %f %.2f; %%. Output is always terminated.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdarg>

// Writes at most 1024 characters (with the terminator), as the phone's wsprintf does.
// The caller's buffer must hold them; prefer the bounded form.
int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
// Bounded form: never writes more than cchDest characters including the terminator.
// Returns the characters written without the terminator, or -1 when the output was cut.
int wnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, ...);
int wvnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, va_list args);
