// The registry notifications of the phone's state that the radio reacts to (calls,
// headset, battery, power key, backlight, system volume, RDS name), and the requests
// their callbacks hand to the user-interface thread.
//
// Threads: the callbacks run on the process's registry notification thread. They never
// wait for the UI thread: what must happen there (the radio's power, a recording's stop,
// the scan dialog's end) is posted to the main window as WM_NOTIFY_REQUEST, so the UI
// thread can close the notifications (UnregisterWindow) while callbacks still run.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowTypes.h"

// The request message of the callbacks. Below WM_APP, so no other program can send it.
#define WM_NOTIFY_REQUEST (WM_USER + 0x1A0)

// WM_NOTIFY_REQUEST's wParam.
enum NOTIFY_REQUEST : WPARAM {
    // The headset was pulled while the radio played: power off.
    NOTIFY_HEADSET_RADIO_OFF = 1,
    // A call starts while the radio plays: end a running scan, power off.
    NOTIFY_CALL_RADIO_OFF = 2,
    // The call that turned the radio off has ended: power on (with all its checks), once
    // the seek worker has done the power-off the call asked for.
    NOTIFY_CALL_RADIO_ON = 3,
    // Stop a running recording (power key, a stop asked for off the UI thread). lParam 0,
    // or the ticket of a caller waiting in PostRecordStopAndWait.
    NOTIFY_RECORD_STOP = 4,
    // Stop a running recording for an empty battery, then show string 52.
    NOTIFY_RECORD_STOP_LOW_BATTERY = 5,
    // A worker could not save the channel list: tell the person.
    NOTIFY_LIST_NOT_KEPT = 6,
};

// Registers the eight notifications into g_hNotify (closing any still registered first);
// 0, or the first failing registration's HRESULT (those before it stay).
HRESULT AddRegistryNotification();
// Closes every registered notification; writes one line per slot.
void UnregisterWindow();

// Posts a request to the main window; FALSE when there is none.
BOOL PostNotifyRequest(NOTIFY_REQUEST eRequest);
// Asks the UI thread to stop a running recording and waits, at most dwBoundMs, until it
// has handled the request (the file is closed then, or there was no recording left to
// stop). TRUE when it was handled in time; FALSE when the bound was hit or there is no
// main window to ask.
BOOL PostRecordStopAndWait(DWORD dwBoundMs);
// The main window's handling of WM_NOTIFY_REQUEST (lParam: 0, or the tick count at which
// a request waiting for the seek worker was first served). UI thread.
void OnNotifyRequest(HWND hwnd, WPARAM wParam, LPARAM lParam);

// The callbacks, in the order of their g_hNotify slots.
void RegistryNotifyEarjack(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyBacklight(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifySystemVolume(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyCallStatus(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyPowerKey(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyActiveCall(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyBattery(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
void RegistryNotifyRDSName(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);
