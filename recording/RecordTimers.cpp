// The timers of a running recording: the one-second storage check and elapsed time, the
// blinking dot, and the ready timer that ends the starting and saving states.
#include "recording/Recorder.h"

#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "platform/window/Window.h"
#include "ui/main/MainLayout.h"

namespace {

void OnRecordTime() {
    if (GetFreeDiskSpace() == 0) {
        RecordOnOff();
        if (HWND hwnd = FindWindowW(TESSARO_CLASS_NAME, nullptr))
            PostMessageW(hwnd, WM_CHANGE_EARJACK, EARJACK_DISK_FULL, 0);
    }
    // The tick that stopped the recording still counts.
    ++g_Recording.dwElapsedSeconds;
}

void OnRecordBlink() {
    g_Recording.bShowProgressing = !g_Recording.bShowProgressing;
    InvalidateLayoutRect(LAYOUT_RECORDING_TIME);
    InvalidateLayoutRect(LAYOUT_RECORDING_DOT);
}

void OnRecordReady(HWND hwnd) {
    int nStatus = g_Recording.nRecordingStatus;
    if (nStatus == 1) g_Recording.nRecordingStatus = 2;
    if (nStatus == 3) g_Recording.nRecordingStatus = 0;
    KillTimer(hwnd, ID_REC_READY_BTN_TIMER);
    InvalidateLayoutRect(LAYOUT_SAVING_TEXT);
    InvalidateLayoutRect(LAYOUT_RECORDING_AREA);
    AppLog(L"========= ID_REC_READY_BTN_TIMER ========= ");
}

}  // namespace

BOOL OnRecordTimer(HWND hwnd, UINT_PTR nTimerId) {
    switch (nTimerId) {
    case ID_REC_TIME_TIMER:
        OnRecordTime();
        return TRUE;
    case ID_REC_BLINK_TIMER:
        OnRecordBlink();
        return TRUE;
    case ID_REC_READY_BTN_TIMER:
        OnRecordReady(hwnd);
        return TRUE;
    default:
        return FALSE;
    }
}
