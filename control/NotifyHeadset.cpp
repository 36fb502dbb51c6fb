// The headset: pulling it while the radio plays turns the radio off and warns; plugging
// it in never turns the radio on.
#include "app/state/AppLog.h"
#include "app/state/CommandIds.h"
#include "app/state/ControlGlobals.h"
#include "app/state/ScanState.h"
#include "control/Notifications.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"

void RegistryNotifyEarjack(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    AppLog(L"RegistryNotifyEarjack !g_TessaroSettings.SetEarjackStatus() = %d , g_TessaroDrvInterface.IsRadioOn() = %d",
           !g_TessaroSettings.SetEarjackStatus(0), g_TessaroDrvInterface.IsRadioOn());
    const DWORD dwStatus = g_TessaroSettings.SetEarjackStatus(0);
    if (dwStatus != 0 || !g_TessaroDrvInterface.IsRadioOn()) return;
    if (g_bScanning) {
        SetEvent(g_hSelfTuneOffEvent);
        if (HWND hScanDlg = g_hScanDlg) PostMessageW(hScanDlg, WM_DESTROY, 0, 0);
    }
    // The power-off runs on the UI thread; the warning posted after it is shown after it.
    PostNotifyRequest(NOTIFY_HEADSET_RADIO_OFF);
    if (HWND hwnd = FindWindowW(TESSARO_CLASS_NAME, nullptr)) PostMessageW(hwnd, WM_CHANGE_EARJACK, 0, 0);
    AppLog(L" WndProc :: WM_CHANGE_EARJACK");
}
