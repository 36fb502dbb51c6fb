#include "control/RadioPower.h"

#include "channels/ChannelListManager.h"
#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "control/WakeDesk.h"
#include "control/Workers.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainMenu.h"
#include "ui/support/SoftKey.h"

#include <algorithm>

DWORD GetVolumeLevel(float fVolume, float fSystemVolume, BOOL bLiftFaint) {
    const float p = fVolume * fSystemVolume;
    if (bLiftFaint && p > 0.0f && p < 1.0f) return 30;
    if (!(p > 0.0f)) return 0;
    return static_cast<DWORD>(p);
}

DWORD GetTrackbarVolumeLevel(BOOL bLiftFaint) {
    return GetVolumeLevel(static_cast<float>(g_VolumeTrackbar.GetPos()), g_TessaroSettings.GetSystemVolume(), bLiftFaint);
}

int ShowWarningBox(HWND hwndOwner, UINT nText) {
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, nText, szText, MAX_PATH);
    LoadStringW(g_hInstance, 1, szCaption, MAX_PATH);
    return MessageBoxW(hwndOwner, szText, szCaption, MB_SETFOREGROUND | MB_ICONWARNING);
}

namespace {

// The volume bar's top level. The stored radio volume is 20 on a new phone and may be any
// number another program wrote; the bar shows it held to 0..5 and Exit stores the bar's
// level, so the start-up sends the held level too and every start plays alike.
constexpr DWORD kVolumeBarTop = 5;

}  // namespace

void InitRadio() {
    g_TessaroSettings.GetInitSettings();
    g_ChannelManager.LoadLastFrequency();
    if (g_TessaroSettings.SetEarjackStatus(0) != 0) g_TessaroDrvInterface.TurnOn(g_TessaroSettings.GetRegion());
    g_TessaroDrvInterface.SetStereo(TRUE);
    g_TessaroDrvInterface.SetAF(FALSE);
    g_TessaroDrvInterface.SetHeadset(TRUE);
    g_TessaroDrvInterface.TuneTo(g_ChannelManager.GetCurrentFrequency());
    const DWORD dwVolume = std::min(g_TessaroSettings.GetRadioVolume(), kVolumeBarTop);
    g_TessaroDrvInterface.SetVolume(
        GetVolumeLevel(static_cast<float>(dwVolume), g_TessaroSettings.GetSystemVolume(), FALSE));
}

namespace {

void SetScanSoftkey(BOOL bEnable) {
    EnableSoftkey(g_hMainMenuBar, ID_MENU_SCAN, bEnable);
    EnableSoftkey(g_hMenuBar, ID_MENU_SCAN, bEnable);
}

void PowerOff() {
    if (g_bScanning) {
        SetEvent(g_hSelfTuneOffEvent);
        HWND hScanDlg = g_hScanDlg;
        if (hScanDlg) SendMessageW(hScanDlg, WM_DESTROY, 0, 0);
    }
    AppLog(L" TessaroOnOff() g_Recording.nRecordingStatus = %d", g_Recording.nRecordingStatus.load());
    if (g_Recording.nRecordingStatus == 2) RecordOnOff();
    g_TessaroDrvInterface.Cancel();
    g_bRadioOffPending = 1;
    RequestRadioOff();
    SetScanSoftkey(FALSE);
}

void PowerOn() {
    DWORD dwTvOut = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", &dwTvOut);
    if (FAILED(hr)) {
        AppLog(L"RegistryTVOUT() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    } else if (dwTvOut != 0) {
        ShowWarningBox(g_hMainWnd, 53);
        return;
    }
    DWORD dwCamera = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, L"Software\\Velmora\\Camera", L"Run", &dwCamera))) dwCamera = 0;
    if (g_TessaroSettings.GetEarjackConnected() == 0) {
        ShowWarningBox(g_hMainWnd, 6);
        return;
    }
    if (dwCamera != 0) {
        AppLog(L"Camera run");
        return;
    }
    if (g_TessaroSettings.GetCallActive()) return;
    NotifyWakeDesk();
    g_TessaroDrvInterface.TurnOn(g_TessaroSettings.GetRegion());
    g_TessaroDrvInterface.SetStereo(g_TessaroDrvInterface.IsStereo());
    g_TessaroDrvInterface.SetAF(g_TessaroSettings.GetAlternativeFrequency());
    g_TessaroDrvInterface.SetHeadset(g_TessaroDrvInterface.IsHeadset());
    if (g_TessaroSettings.GetVolumeApplied()) g_TessaroDrvInterface.SetVolume(GetTrackbarVolumeLevel(TRUE));
    g_TessaroDrvInterface.TuneTo(static_cast<DWORD>(g_FreqTrackbar.GetPos()));
    SetScanSoftkey(TRUE);
}

}  // namespace

void TessaroOnOff() {
    const BOOL bRadioOn = g_TessaroDrvInterface.IsRadioOn();
    AppLog(L"TessaroOnOff() g_bRadioOn = %d", bRadioOn);
    if (bRadioOn) PowerOff(); else PowerOn();
}
