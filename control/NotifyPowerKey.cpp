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
// Time for the recorder to finish the file before the phone is told.
constexpr DWORD kClosingWaitMs = 1200;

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
            // The stop runs on the UI thread; the wait gives it the time to close the file.
            PostNotifyRequest(NOTIFY_RECORD_STOP);
            Sleep(kClosingWaitMs);
        }
        SignalFinished();
        hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKeypadKey, L"SleepToRadio", 0);
        if (FAILED(hr))
            AppLog(L"RegistryNotifyPowerKey() RegistrySetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    }
    AppLog(L"RegistryNotifyPowerKey() -- dwPowerKeyPressed = %d", static_cast<int>(dwPowerKeyPressed));
}
