// The main window's timers: the animation frame, the recording's free-space check, blink
// and state change, the volume bar's pop-up time, the seek buttons' long press, and the
// idle-timer reset while recording.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/MainSkin.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "recording/Recorder.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

namespace {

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

// Timer 1000/1100: the seek button has been held long enough; the seek starts now and
// the release will add no step.
void StartLongPressSeek(HWND hwnd, CTouchButton& button, UINT_PTR nTimer, std::atomic<HANDLE>& hSeekEvent) {
    button.m_bLongPressed = 1;
    ResetEvent(g_hAutoSeekDoneEvent);
    SetEvent(hSeekEvent);
    KillTimer(hwnd, nTimer);
    AppLog(L"CHANNELSCANTYPE_MANUAL long pressed Done,  g_dwSeekedFreq = %d", g_dwSeekedFreq.load());
}

}  // namespace

void OnTimer(HWND hwnd, UINT_PTR nTimerId) {
    switch (nTimerId) {
    case ID_REC_TIME_TIMER:
        CheckRecordingSpace();
        break;
    case ID_ANIMATION_TIMER:
        g_nAnimationFrame = (g_nAnimationFrame + 1) % MAIN_ANIMATION_FRAMES;
        InvalidateElement(hwnd, LAYOUT_ANIMATION);
        break;
    case ID_REC_BLINK_TIMER:
        g_Recording.bShowProgressing = !g_Recording.bShowProgressing;
        InvalidateElement(hwnd, LAYOUT_RECORDING_TIME);
        InvalidateElement(hwnd, LAYOUT_RECORDING_DOT);
        break;
    case ID_REC_READY_BTN_TIMER:
        RecordingReady(hwnd);
        break;
    case ID_VOLUME_POPUP_TIMER:
        g_bShowVolumeBar = FALSE;
        KillTimer(hwnd, ID_VOLUME_POPUP_TIMER);
        InvalidateAll(hwnd);
        break;
    case ID_SEEKDOWN_LONGPRESS_TIMER:
        StartLongPressSeek(hwnd, btnRew, ID_SEEKDOWN_LONGPRESS_TIMER, g_hSeekDownEvent);
        break;
    case ID_SEEKUP_LONGPRESS_TIMER:
        StartLongPressSeek(hwnd, btnFF, ID_SEEKUP_LONGPRESS_TIMER, g_hSeekUpEvent);
        break;
    default:
        break;
    }
}
