// Kernel debug output: each call appends whole lines to the device's debug.log (never
// interleaved with another thread's or process's half-line) and, when TESSARO_DEBUG=1,
// to stderr as well.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

void OutputDebugStringW(LPCWSTR lpOutputString);

namespace tessaro::kernel {
// Tests read what was written since the last clear, without going to the file.
// Lines are kept in memory only while capture is on.
void setDebugCapture(bool on);
std::wstring capturedDebugOutput();
void clearCapturedDebugOutput();
}  // namespace tessaro::kernel
