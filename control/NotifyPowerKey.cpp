// The power key: a running recording is stopped and closed before the phone is told,
// through the named event "EVT_VlmTessaro_Finished", that the radio is done with it. The
// radio itself keeps playing.
#include "control/AppLog.h"
#include "control/Notifications.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "recording/Recorder.h"

namespace {

constexpr LPCWSTR kKeypadKey = L"System\\State\\Velmora\\Keypad";
// A recording that is starting is running after its 300 ms ready timer.
constexpr DWORD kStartingWaitMs = 1000;
// The longest the phone is kept waiting for the UI thread to stop and close a recording
// (it may be busy in a long paint or a dialog's set-up); past it the phone is told anyway.
constexpr DWORD kClosingBoundMs = 5000;

void SignalFinished() {
    HANDLE hTessaroDone = CreateEventW(nullptr, TRUE, FALSE, L"EVT_VlmTessaro_Finished");
    const BOOL bResult = SetEvent(hTessaroDone);
    const auto dwHandle = static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hTessaroDone));
    if (bResult)
        AppLog(L"SetEvent() SUCCESS hTessaroDone = 0x%lx bResult = %d", dwHandle, bResult);
    else
        AppLog(L"SetEvent() FAIL hTessaroDone = 0x%lx bResult = %d", dwHandle, bResult);
    if (hTessaroDone) CloseHandle(hTessaroDone);
}

}  // namespace

void RegistryNotifyPowerKey(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    DWORD dwPowerKeyPressed = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKeypadKey, L"SleepToRadio", &dwPowerKeyPressed);
    if (FAILED(hr)) {
        dwPowerKeyPressed = 0;
        AppLog(L"RegistryNotifyPowerKey() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    }
    AppLog(L"RegistryNotifyPowerKey() ++ dwPowerKeyPressed = %d", static_cast<int>(dwPowerKeyPressed));
    if (dwPowerKeyPressed != 0) {
        if (g_Recording.nRecordingStatus == 1) Sleep(kStartingWaitMs);
        if (g_Recording.nRecordingStatus == 2) {
            // The stop runs on the UI thread; the phone is told once it has closed the file.
            if (!PostRecordStopAndWait(kClosingBoundMs))
                AppLog(L"RegistryNotifyPowerKey() the recording was not stopped within %d ms, going on",
                       static_cast<int>(kClosingBoundMs));
        }
        SignalFinished();
        hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKeypadKey, L"SleepToRadio", 0);
        if (FAILED(hr))
            AppLog(L"RegistryNotifyPowerKey() RegistrySetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    }
    AppLog(L"RegistryNotifyPowerKey() -- dwPowerKeyPressed = %d", static_cast<int>(dwPowerKeyPressed));
}
