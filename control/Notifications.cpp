// The eight registrations, in the order of their g_hNotify slots, and their closing.
#include "control/Notifications.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"

namespace {

struct NOTIFY_REGISTRATION {
    HKEY hRoot;
    LPCWSTR pszKey;
    LPCWSTR pszValue;
    // The bits of a DWORD value whose change counts. For the phone's Status, 0x20030000 is
    // 0x20000000 + 0x20000 + 0x10000, the three call bits RegistryNotifyCallStatus tests.
    DWORD dwMask;
    REGISTRYNOTIFYCALLBACK pfnCallback;
    LPCWSTR pszCallback;
};

// Row i fills g_hNotify[i], so rows and slots must keep the same order. A surplus row does not
// compile, but a missing one would leave a zeroed entry.
const NOTIFY_REGISTRATION kRegistrations[TESSARO_NOTIFY_COUNT] = {
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 0xFFFFFFFFu, RegistryNotifyEarjack,
     L"RegistryNotifyEarjack"},
    {HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"BatteryTimeout", 0xFFFFFFFFu, RegistryNotifyBacklight,
     L"RegistryNotifyBacklight"},
    {HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", 0xFFFFFFFFu, RegistryNotifySystemVolume,
     L"RegistryNotifySystemVolume"},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Status", 0x20030000u, RegistryNotifyCallStatus,
     L"RegistryNotifyCallStatus"},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Keypad", L"SleepToRadio", 0xFFFFFFFFu, RegistryNotifyPowerKey,
     L"RegistryNotifyPowerKey"},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Active Call Count", 0xFFFFFFFFu, RegistryNotifyActiveCall,
     L"RegistryNotifyActiveCall"},
    {HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", 0xFFFFu, RegistryNotifyBattery,
     L"RegistryNotifyBattery"},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", 0, RegistryNotifyRDSName,
     L"RegistryNotifyRDSName"},
};

}  // namespace

HRESULT AddRegistryNotification() {
    // Overwriting a live handle would leave its notification registered with no way to close it.
    UnregisterWindow();
    for (int i = 0; i < TESSARO_NOTIFY_COUNT; ++i) {
        const NOTIFY_REGISTRATION& r = kRegistrations[i];
        NOTIFICATIONCONDITION condition{};
        // Fires on each change under the mask, so TargetValue is not compared.
        condition.ctComparisonType = REG_CT_ANYCHANGE;
        condition.dwMask = r.dwMask;
        condition.TargetValue.dw = 0;
        const HRESULT hr =
            RegistryNotifyCallback(r.hRoot, r.pszKey, r.pszValue, r.pfnCallback, 0, &condition, &g_hNotify[i]);
        if (FAILED(hr)) {
            // Keeps UnregisterWindow from closing an invalid handle. A failure at i = 3 leaves
            // slots 0 to 2 registered and 3 to 7 null.
            g_hNotify[i] = nullptr;
            AppLog(L" RegistryNotifyCallback() FAILED :: %s", r.pszCallback);
            return hr;
        }
    }
    return S_OK;
}

// Closed slots become null and are skipped, so repeated calls do no harm.
void UnregisterWindow() {
    for (int i = 0; i < TESSARO_NOTIFY_COUNT; ++i) {
        if (g_hNotify[i]) {
            RegistryCloseNotification(g_hNotify[i]);
            g_hNotify[i] = nullptr;
        }
        AppLog(L"UnregisterWindow() :: g_hNotify[%d]", i);
    }
}
