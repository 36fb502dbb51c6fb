// The main window's timers: the animation frame, the volume bar's pop-up time and the seek
// buttons' long press; the recording's timers go to the recorder.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/MainSkin.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "recording/Recorder.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

namespace {

// Timer 1000/1100: the seek button has been held long enough; the seek starts now and
// the release will add no step.
void StartLongPressSeek(HWND hwnd, CTouchButton& button, UINT_PTR nTimer, bool bUp) {
    button.m_bLongPressed = 1;
    StartSeek(bUp);
    KillTimer(hwnd, nTimer);
    AppLog(L"CHANNELSCANTYPE_MANUAL long pressed Done,  g_dwSeekedFreq = %d", g_dwSeekedFreq.load());
}

}  // namespace

void OnTimer(HWND hwnd, UINT_PTR nTimerId) {
    // The recording's own timers are the recorder's to serve.
    if (OnRecordingTimer(hwnd, nTimerId)) return;
    switch (nTimerId) {
    case ID_ANIMATION_TIMER:
        g_nAnimationFrame = (g_nAnimationFrame + 1) % MAIN_ANIMATION_FRAMES;
        InvalidateElement(hwnd, LAYOUT_ANIMATION);
        break;
    case ID_VOLUME_POPUP_TIMER:
        g_bShowVolumeBar = FALSE;
        KillTimer(hwnd, ID_VOLUME_POPUP_TIMER);
        InvalidateAll(hwnd);
        break;
    case ID_SEEKDOWN_LONGPRESS_TIMER:
        StartLongPressSeek(hwnd, btnRew, ID_SEEKDOWN_LONGPRESS_TIMER, false);
        break;
    case ID_SEEKUP_LONGPRESS_TIMER:
        StartLongPressSeek(hwnd, btnFF, ID_SEEKUP_LONGPRESS_TIMER, true);
        break;
    default:
        break;
    }
}
