// The station name the phone's RDS service publishes: re-read and repainted.
#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "control/Notifications.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"

void RegistryNotifyRDSName(HREGNOTIFY, DWORD, const BYTE*, const UINT cbData) {
    // A deleted value (size 0) keeps the old name.
    if (cbData != 0) g_TessaroSettings.SetRDSName();
    // The station-name area, the same in both orientations.
    const RECT rcName = {71, 7, 171, 37};
    if (HWND hwnd = g_hMainWnd) InvalidateRect(hwnd, &rcName, FALSE);
    WCHAR szName[MAX_PATH];
    g_TessaroSettings.CopyRDSName(szName, MAX_PATH);
    AppLog(L"RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = %s", szName);
}
