// Keeping the device awake while a recording runs.
#include "recording/Recorder.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/shell/Shell.h"

void CALLBACK IdleTimerResetProc(HWND, UINT, UINT_PTR, DWORD) {
    SHIdleTimerResetEx(10);
    OutputDebugStringW(L"[TESSARO APP] IdleTimerResetProc()TimerResetted\r\n");
}
