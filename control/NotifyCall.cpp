// Calls: a starting call turns a playing radio off and blocks power-on while it lasts;
// when every call bit clears the radio may come back on. "Active Call Count" gates the
// start: with no call counted the call bits are not taken as a call.
#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "control/Notifications.h"
#include "platform/registry/Registry.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"

namespace {

constexpr DWORD kIncomingCall = 0x10000;
constexpr DWORD kOutgoingCall = 0x20000;
constexpr DWORD kCallInProgress = 0x20000000;
constexpr LPCWSTR kPhoneKey = L"System\\State\\Phone";

void OnCallEnded() {
    AppLog(L"RegistryNotifyCallStatus() Ended Call");
    g_TessaroSettings.SetCallActive(0);
    // The radio may still read as on here: the power-off the call asked for can still be
    // in the UI thread's queue or with the seek worker. The request for power-on is served
    // after it and looks at the radio then.
    if (g_TessaroSettings.GetResumePlaybackAfterCall() && g_TessaroSettings.GetPlayInBackGround() == 0 &&
        g_bRadioOffByCall)
        PostNotifyRequest(NOTIFY_CALL_RADIO_ON);
    g_bRadioOffByCall = 0;
}

void OnCallStarting(DWORD dwPhoneStatus) {
    if (g_dwActiveCallCnt == 0) return;
    if (dwPhoneStatus & kIncomingCall) {
        AppLog(L"RegistryNotifyCallStatus() Incoming Call");
    } else if (dwPhoneStatus & kOutgoingCall) {
        AppLog(L"RegistryNotifyCallStatus() Outgoing Call");
    } else {
        return;
    }
    if (g_TessaroDrvInterface.IsRadioOn()) {
        // The scan's end and the power-off run on the UI thread, in this order.
        PostNotifyRequest(NOTIFY_CALL_RADIO_OFF);
        g_bRadioOffByCall = 1;
    }
    g_TessaroSettings.SetCallActive(1);
}

}  // namespace

void RegistryNotifyCallStatus(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    DWORD dwPhoneStatus = 0;
    const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, L"Status", &dwPhoneStatus);
    if (FAILED(hr)) {
        AppLog(L"RegistryNotifyCallStatus() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
        dwPhoneStatus = 0;
    }
    if ((dwPhoneStatus & (kIncomingCall | kOutgoingCall | kCallInProgress)) == 0)
        OnCallEnded();
    else
        OnCallStarting(dwPhoneStatus);
    AppLog(L"RegistryNotifyCallStatus() dwPhoneStatus = %d", static_cast<int>(dwPhoneStatus));
}

void RegistryNotifyActiveCall(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    DWORD dwCount = 0;
    const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, L"Active Call Count", &dwCount);
    if (FAILED(hr)) {
        g_dwActiveCallCnt = 0;
        AppLog(L"RegistryNotifyActiveCall() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
        return;
    }
    g_dwActiveCallCnt = dwCount;
    AppLog(L"RegistryNotifyActiveCall() g_dwActiveCallCnt = %d", static_cast<int>(dwCount));
}
