/*
 * Toggles the radio's power, sets it up at start-up and works out the volume level the tuner gets.
 * PowerOn runs its checks and then drives the tuner itself, while PowerOff ends a running scan and
 * recording and leaves the switch-off to RequestRadioOff. Both finish with the Scan softkey,
 * unless a check stops PowerOn.
 */
#include "control/RadioPower.h"

#include "app/state/AppLog.h"
#include "app/state/CommandIds.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/MenuBars.h"
#include "app/state/ScanState.h"
#include "channels/ChannelListManager.h"
#include "control/WakeDesk.h"
#include "control/Workers.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "settings/TessaroSettings.h"
#include "ui/support/MessageBoxes.h"
#include "ui/support/SoftKey.h"

#include <algorithm>
#include <mutex>
#include <vector>

DWORD GetVolumeLevel(float fVolume, float fSystemVolume, BOOL bLiftFaint) {
    const float p = fVolume * fSystemVolume;
    // Position 1 at a system volume of 0.5 gives 0.5, which would truncate to silence: with the
    // lift it becomes 30, without it 0.
    if (bLiftFaint && p > 0.0f && p < 1.0f) return 30;
    // Written as a negation so that a NaN product gives 0 too, before the unsigned conversion.
    if (!(p > 0.0f)) return 0;
    return static_cast<DWORD>(p);
}

DWORD GetTrackbarVolumeLevel(BOOL bLiftFaint) {
    return GetVolumeLevel(static_cast<float>(g_VolumeTrackbar.GetPos()), g_TessaroSettings.GetSystemVolume(), bLiftFaint);
}

void InitRadio() {
    g_TessaroSettings.GetInitSettings();
    g_ChannelManager.LoadLastFrequency();
    if (g_TessaroSettings.SetEarjackStatus(0) != 0) g_TessaroDrvInterface.TurnOn(g_TessaroSettings.GetRegion());
    g_TessaroDrvInterface.SetStereo(TRUE);
    // AF starts off whatever the setting says; PowerOn applies the stored choice.
    g_TessaroDrvInterface.SetAF(FALSE);
    g_TessaroDrvInterface.SetHeadset(TRUE);
    g_TessaroDrvInterface.TuneTo(g_ChannelManager.GetCurrentFrequency());
    // The bar shows the stored volume held to its levels and Exit stores the bar's level,
    // so the start-up sends the held level too and every start plays alike.
    const LONG lVolume = VolumeBarLevel(g_TessaroSettings.GetRadioVolume());
    g_TessaroDrvInterface.SetVolume(
        GetVolumeLevel(static_cast<float>(lVolume), g_TessaroSettings.GetSystemVolume(), FALSE));
}

namespace {

// The refusals on screen, by string id. While a refusal's box waits for an answer, its
// modal loop serves every further request (a message from another program, a tap), and
// the same refusal would open box upon box: it is shown once, and asking again while it
// is up does nothing more.
std::mutex g_refusalsMutex;
std::vector<UINT> g_refusalsShown;

void ShowRefusalBox(UINT nText) {
    {
        // The lock ends with this block: held across the modal box, it would be taken again by a
        // nested request on the same thread, which std::mutex does not allow.
        std::lock_guard lock(g_refusalsMutex);
        if (std::find(g_refusalsShown.begin(), g_refusalsShown.end(), nText) != g_refusalsShown.end()) {
            AppLog(L"TessaroOnOff() warning %d is already on screen", nText);
            return;
        }
        g_refusalsShown.push_back(nText);
    }
    ShowWarningBox(g_hMainWnd, nText);
    std::lock_guard lock(g_refusalsMutex);
    // Looked up again because other ids may have come or gone meanwhile; this call's own entry is
    // still there, as duplicates return early.
    g_refusalsShown.erase(std::find(g_refusalsShown.begin(), g_refusalsShown.end(), nText));
}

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
    // Set before the request, because RadioOff clears it, and without a worker that happens inside
    // RequestRadioOff; the other order could leave it at 1.
    g_bRadioOffPending = 1;
    RequestRadioOff();
    SetScanSoftkey(FALSE);
}

// TV-out and a missing headset are refused with a box, a running camera or an active call
// silently. A registry value that cannot be read counts as off and does not block power-on.
void PowerOn() {
    DWORD dwTvOut = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", &dwTvOut);
    if (FAILED(hr)) {
        AppLog(L"RegistryTVOUT() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    } else if (dwTvOut != 0) {
        ShowRefusalBox(53);
        return;
    }
    DWORD dwCamera = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, L"Software\\Velmora\\Camera", L"Run", &dwCamera))) dwCamera = 0;
    if (g_TessaroSettings.GetEarjackConnected() == 0) {
        ShowRefusalBox(6);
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
    // Power-on lifts a faint level to 30, while InitRadio and the worker's volume event pass FALSE
    // and let it truncate to 0.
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
