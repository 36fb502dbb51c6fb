// The program's debug lines: "[TESSARO APP] " + the formatted text + CR LF, one whole line
// per call (wsprintfW formats, cut at 512 units).
#pragma once

#include "platform/base/WinTypes.h"

void AppLog(LPCWSTR pszFormat, ...);
