// What the notification callbacks ask of the UI thread. Each request looks at the state
// again when it is handled: the radio or the recording may have changed since it was
// posted (a Stop soft key pressed meanwhile, the radio already off), and a request that
// no longer applies does nothing.
#include "app/state/AppLog.h"
#include "app/state/CommandIds.h"
#include "app/state/ControlGlobals.h"
#include "app/state/ScanState.h"
#include "control/ChannelListKeep.h"
#include "control/Notifications.h"
#include "control/RadioPower.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"

#include <atomic>

namespace {

// How long a power-on after a call waits for the seek worker's power-off.
constexpr DWORD kPowerOffWaitMs = 2000;

// The stop requests that carry a ticket, and the last one the UI thread has handled. The
// tickets keep a late answer to a press whose wait already gave up from ending the wait
// of the next press before its own stop has run.
std::atomic<LONG> g_lRecordStopTicket{0};
std::atomic<LONG> g_lRecordStopServed{0};

// Set each time a ticketed stop has been handled. Made once and kept for the whole run:
// a request still queued when its waiter gave up may set it at any later time.
HANDLE RecordStopServedEvent() {
    static const HANDLE hServed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return hServed;
}

void RecordStopServed(LONG lTicket) {
    if (lTicket <= 0) return;
    LONG lServed = g_lRecordStopServed.load();
    while (lServed < lTicket && !g_lRecordStopServed.compare_exchange_weak(lServed, lTicket)) {
    }
    SetEvent(RecordStopServedEvent());
}

}  // namespace

BOOL PostRecordStopAndWait(DWORD dwBoundMs) {
    HANDLE hServed = RecordStopServedEvent();
    HWND hwnd = g_hMainWnd;
    if (!hServed || !hwnd) return FALSE;
    const LONG lTicket = ++g_lRecordStopTicket;
    const DWORD dwStart = GetTickCount();
    if (!PostMessageW(hwnd, WM_NOTIFY_REQUEST, NOTIFY_RECORD_STOP, static_cast<LPARAM>(lTicket))) return FALSE;
    while (g_lRecordStopServed.load() < lTicket) {
        const DWORD dwWaited = GetTickCount() - dwStart;
        if (dwWaited >= dwBoundMs) return FALSE;
        WaitForSingleObject(hServed, dwBoundMs - dwWaited);
    }
    return TRUE;
}

void OnNotifyRequest(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const BOOL bRadioOn = g_TessaroDrvInterface.IsRadioOn();
    switch (wParam) {
    case NOTIFY_HEADSET_RADIO_OFF:
        if (bRadioOn) TessaroOnOff();
        break;
    case NOTIFY_CALL_RADIO_OFF:
        if (!bRadioOn) break;
        if (g_bScanning) {
            SetEvent(g_hSelfTuneOffEvent);
            if (HWND hScanDlg = g_hScanDlg) SendMessageW(hScanDlg, WM_DESTROY, 0, 0);
        }
        TessaroOnOff();
        break;
    case NOTIFY_CALL_RADIO_ON:
        if (bRadioOn && g_bRadioOffPending) {
            // The call's power-off is still with the seek worker; toggling now would turn
            // the radio off a second time. Served again behind the queue until it is done.
            const DWORD dwNow = GetTickCount();
            const DWORD dwFirst = lParam ? static_cast<DWORD>(lParam) : dwNow;
            if (dwNow - dwFirst < kPowerOffWaitMs) {
                Sleep(1);
                PostMessageW(hwnd, WM_NOTIFY_REQUEST, wParam, static_cast<LPARAM>(dwFirst ? dwFirst : 1));
                return;
            }
            AppLog(L"OnNotifyRequest() the radio did not turn off; not turned on again after the call");
            break;
        }
        if (!bRadioOn) TessaroOnOff();
        break;
    case NOTIFY_RECORD_STOP:
        StopRecordingIfRunning();
        RecordStopServed(static_cast<LONG>(lParam));
        break;
    case NOTIFY_RECORD_STOP_LOW_BATTERY:
        if (StopRecordingIfRunning()) {
            if (HWND hwndMain = FindWindowW(TESSARO_CLASS_NAME, nullptr))
                PostMessageW(hwndMain, WM_CHANGE_EARJACK, EARJACK_LOW_BATTERY, 0);
        }
        break;
    case NOTIFY_LIST_NOT_KEPT:
        ShowListNotKept();
        return;
    default:
        return;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}
