#include "control/WorkerStart.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "control/Workers.h"
#include "platform/kernel/Kernel.h"

namespace {

// Manual-reset events made by StartWorkers before the threads exist.
std::atomic<HANDLE> g_hReady[2] = {nullptr, nullptr};

// Both workers make their events in a few microseconds; this only bounds a start-up on a
// machine so loaded that a thread does not run at all.
constexpr DWORD kReadyTimeoutMs = 10000;

}  // namespace

void WorkerReady(WORKER_ID eWorker) {
    if (HANDLE h = g_hReady[eWorker]) SetEvent(h);
}

BOOL StartWorkers(HWND hwnd) {
    HANDLE hReady[2];
    for (int i = 0; i < 2; ++i) {
        hReady[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_hReady[i] = hReady[i];
    }
    g_hRadioThread = CreateThread(nullptr, 0, RadioInterfaceThread, hwnd, 0, nullptr);
    g_hSelfTuneThread = CreateThread(nullptr, 0, SelfTuneThread, hwnd, 0, nullptr);
    BOOL bStarted = g_hRadioThread && g_hSelfTuneThread;
    if (bStarted && WaitForMultipleObjects(2, hReady, TRUE, kReadyTimeoutMs) != WAIT_OBJECT_0)
        AppLog(L"StartWorkers() the workers did not report ready");
    for (int i = 0; i < 2; ++i) {
        g_hReady[i] = nullptr;
        CloseHandle(hReady[i]);
    }
    return bStarted;
}
