// Ends both workers the way the main window's destruction does, and waits for them.
#pragma once

#include "app/state/ControlGlobals.h"
#include "platform/kernel/Kernel.h"

namespace control_test {

inline void stopWorkers() {
    SetEvent(g_hRadioThreadExitEvent);
    WaitForSingleObject(g_hRadioThread, INFINITE);
    HANDLE hExit = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
    SetEvent(hExit);
    WaitForSingleObject(g_hSelfTuneThread, INFINITE);
    CloseHandle(hExit);
}

}  // namespace control_test
