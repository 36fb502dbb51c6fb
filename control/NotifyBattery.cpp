// The battery: an empty battery ends a running recording and says why.
#include "app/state/AppLog.h"
#include "app/state/RecordingState.h"
#include "control/Notifications.h"
#include "platform/registry/Registry.h"

void RegistryNotifyBattery(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    AppLog(L"RegistryNotifyBattery()");
    DWORD dwLevel = 0;
    const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", &dwLevel);
    if (FAILED(hr)) {
        dwLevel = 0;
        AppLog(L"RegistryNotifyBattery() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    }
    // The stop and its warning (string 52) come from the UI thread.
    if (dwLevel == 0 && g_Recording.nRecordingStatus == 2) PostNotifyRequest(NOTIFY_RECORD_STOP_LOW_BATTERY);
    AppLog(L"RegistryNotifyBattery() Battery level : %d", static_cast<int>(dwLevel));
}
