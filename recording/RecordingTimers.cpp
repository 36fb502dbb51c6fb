// The recording's timers on the main window: the one-second storage check, the dot's
// blink and the end of the starting and saving states. They run on the UI thread, which
// is the only one that moves the status on.
#include "recording/Recorder.h"

#include "app/state/ControlGlobals.h"
#include "app/state/MainLayout.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/window/Window.h"

namespace {

void InvalidateElement(HWND hwnd, MAIN_LAYOUT_ELEMENT eElement) {
    InvalidateRect(hwnd, &GetLayoutRect(eElement), FALSE);
}

// The second is counted even in the tick that stops the recording for a full store.
void CheckRecordingSpace() {
    if (GetFreeDiskSpace() == 0) {
        RecordOnOff();
        if (HWND hMain = FindWindowW(TESSARO_CLASS_NAME, nullptr))
            PostMessageW(hMain, WM_CHANGE_EARJACK, EARJACK_DISK_FULL, 0);
    }
    g_Recording.dwElapsedSeconds += 1;
}

void RecordingReady(HWND hwnd) {
    int nStatus = g_Recording.nRecordingStatus;
    if (nStatus == 1) {
        g_Recording.nRecordingStatus.compare_exchange_strong(nStatus, 2);
    } else if (nStatus == 3) {
        g_Recording.nRecordingStatus.compare_exchange_strong(nStatus, 0);
    }
    KillTimer(hwnd, ID_REC_READY_BTN_TIMER);
    InvalidateElement(hwnd, LAYOUT_SAVING_TEXT);
    InvalidateElement(hwnd, LAYOUT_RECORDING_AREA);
    // Back to idle the station name returns; its box begins left of the saving text's.
    InvalidateElement(hwnd, LAYOUT_STATION_NAME);
    OutputDebugStringW(L"[TESSARO APP] ========= ID_REC_READY_BTN_TIMER ========= \r\n");
}

}  // namespace

BOOL OnRecordingTimer(HWND hwnd, UINT_PTR nTimerId) {
    switch (nTimerId) {
    case ID_REC_TIME_TIMER:
        CheckRecordingSpace();
        return TRUE;
    case ID_REC_BLINK_TIMER:
        g_Recording.bShowProgressing = !g_Recording.bShowProgressing;
        InvalidateElement(hwnd, LAYOUT_RECORDING_TIME);
        InvalidateElement(hwnd, LAYOUT_RECORDING_DOT);
        return TRUE;
    case ID_REC_READY_BTN_TIMER:
        RecordingReady(hwnd);
        return TRUE;
    default:
        return FALSE;
    }
}
