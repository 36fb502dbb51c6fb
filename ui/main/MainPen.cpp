// The pen on the main screen: presses with capture, the seek buttons' long press
// through timers 1000/1100, the swipe between presets, the frequency scale, the volume
// bar, and the end of every gesture at the release.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/TouchVibe.h"
#include "channels/ChannelListManager.h"
#include "channels/ChannelListSwitch.h"
#include "control/RadioPower.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "ui/main/FrequencyDrag.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

namespace {

constexpr UINT kLongPressMs = CTouchButton::kLongPressMs;
// A swipe must travel more than this many pixels to change the preset.
constexpr int kSweepDistance = 20;

// Pen-down on the seek, title and preset buttons and the sweep zone: the first that
// applies. True when a button was pressed.
bool PressMainButton(HWND hwnd, int x, int y) {
    if (btnTitle.OnPress(x, y)) {
        InvalidateElement(hwnd, LAYOUT_TITLE_BUTTON);
        AppLog(L" btnTitle is pressed ");
        return true;
    }
    if (InElement(LAYOUT_SWEEP_ZONE, x, y)) {
        g_nSweepStartX = x;
        g_bSweepStarted = TRUE;
        AppLog(L" Sweep is pressed ");
        return false;
    }
    if (btnRew.OnPress(x, y)) {
        SetTimer(hwnd, ID_SEEKDOWN_LONGPRESS_TIMER, kLongPressMs, nullptr);
        InvalidateElement(hwnd, LAYOUT_SEEK_DOWN_BUTTON);
        InvalidateElement(hwnd, LAYOUT_FREQUENCY_TEXT);
        AppLog(L" btnRew is pressed ");
        return true;
    }
    if (btnFF.OnPress(x, y)) {
        SetTimer(hwnd, ID_SEEKUP_LONGPRESS_TIMER, kLongPressMs, nullptr);
        InvalidateElement(hwnd, LAYOUT_SEEK_UP_BUTTON);
        InvalidateElement(hwnd, LAYOUT_FREQUENCY_TEXT);
        AppLog(L" btnFF is pressed ");
        return true;
    }
    for (int n = 1; n <= 6; ++n) {
        if (PresetButton(n).OnPress(x, y)) {
            InvalidateElement(hwnd, static_cast<MAIN_LAYOUT_ELEMENT>(LAYOUT_PRESET_BUTTON_1 + n - 1));
            AppLog(L" btnChannel%d is pressed ", n);
            return true;
        }
    }
    return false;
}

bool PressPlayStop(HWND hwnd, int x, int y) {
    const bool bRadioOn = g_TessaroDrvInterface.IsRadioOn();
    if (!(bRadioOn ? btnStop : btnPlay).OnPress(x, y)) return false;
    InvalidateElement(hwnd, LAYOUT_PLAY_STOP_BUTTON);
    InvalidateElement(hwnd, LAYOUT_FREQUENCY_TEXT);
    AppLog(bRadioOn ? L" btnStop is pressed " : L" btnPlay is pressed ");
    return true;
}

// A release while the volume bar is shown: outside it closes the bar, on a zone it moves
// the volume one level.
void ReleaseVolumeBar(HWND hwnd, int x, int y) {
    if (!InElement(LAYOUT_VOLUME_BAR, x, y)) {
        g_bShowVolumeBar = FALSE;
        InvalidateAll(hwnd);
    } else if (InElement(LAYOUT_VOLUME_UP_ZONE, x, y)) {
        g_bVolumeUpHeld = FALSE;
        StepVolume(hwnd, true);
        PlayTouchReleaseVibe();
    } else if (InElement(LAYOUT_VOLUME_DOWN_ZONE, x, y)) {
        g_bVolumeDownHeld = FALSE;
        StepVolume(hwnd, false);
        PlayTouchReleaseVibe();
    }
}

void ReleaseSweep(HWND hwnd, int x) {
    const int d = x - g_nSweepStartX;
    int p = 0;
    if (d > kSweepDistance) {
        p = g_ChannelManager.FavoriteChannelUp();
    } else if (-d > kSweepDistance) {
        p = g_ChannelManager.PresetChannelDown();
    } else {
        return;
    }
    if (p != 0) {
        g_ChannelManager.SetCurrentChannel(p, 0);
        g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
        InvalidateElement(hwnd, LAYOUT_FREQUENCY_TRACKBAR);
        SetEvent(g_hTuneEvent);
    }
    InvalidateAll(hwnd);
}

// A short press of a seek button steps by one band step. Whether the press was long is
// decided by its timer alone: once timer 1000/1100 has started the seek, the release adds
// nothing, and until it has, the release steps (and the timer is stopped at the end of the
// release), so every press gives exactly one step or one seek.
void ReleaseSeekButton(bool bUp, BOOLEAN bSeekStarted) {
    if (bSeekStarted) return;
    StepFrequency(bUp);
}

// Step 3 of a release with the volume bar hidden: the first control that takes it.
void ReleaseMainControl(HWND hwnd, int x, int y) {
    // The timers mark a started seek in the flag; OnRelease would also set it from the
    // tick count, so it is read before.
    const BOOLEAN bRewSeekStarted = btnRew.m_bLongPressed;
    const BOOLEAN bFFSeekStarted = btnFF.m_bLongPressed;

    if (btnTitle.OnRelease(x, y)) {
        SwitchChannelList();
        InvalidateAll(hwnd);
    } else if (btnVolume.OnRelease(x, y)) {
        // The bar stays until a tap outside it, a volume key or 2 s after a tap on a zone.
        g_bShowVolumeBar = TRUE;
    } else if (g_FreqTrackbar.m_bTracking && InElement(LAYOUT_FREQUENCY_TRACKBAR, x, y)) {
        ReleaseFrequencyDrag(x);
    } else if (g_bSweepStarted && InElement(LAYOUT_SWEEP_ZONE, x, y)) {
        ReleaseSweep(hwnd, x);
    } else if (btnRew.OnRelease(x, y)) {
        ReleaseSeekButton(false, bRewSeekStarted);
    } else if (btnFF.OnRelease(x, y)) {
        ReleaseSeekButton(true, bFFSeekStarted);
    } else {
        for (int n = 1; n <= 6; ++n) {
            CPresetButton& button = PresetButton(n);
            if (!button.OnRelease(x, y)) continue;
            button.Execute(n, g_bDeleteFavoriteMode);
            // The button shows what the list now holds, note included.
            RefreshPresetButton(n);
            break;
        }
    }
}

}  // namespace

void OnLButtonDown(HWND hwnd, int x, int y) {
    SetCapture(hwnd);
    g_bPenDown = TRUE;
    g_bSweepStarted = FALSE;
    g_FreqTrackbar.m_bTracking = 0;

    if (g_bShowVolumeBar) {
        // While the bar is shown a press lands on its zones or nowhere: its release only
        // acts on the bar.
        if (InElement(LAYOUT_VOLUME_UP_ZONE, x, y)) {
            g_bVolumeUpHeld = TRUE;
        } else if (InElement(LAYOUT_VOLUME_DOWN_ZONE, x, y)) {
            g_bVolumeDownHeld = TRUE;
        }
        if (g_bVolumeUpHeld || g_bVolumeDownHeld) {
            InvalidateAll(hwnd);
            PlayTouchPressVibe();
        }
        return;
    }

    bool bPressed = false;
    if (btnVolume.OnPress(x, y)) {
        InvalidateElement(hwnd, LAYOUT_VOLUME_BUTTON);
        AppLog(L" btnVolume is pressed ");
        bPressed = true;
    }
    if (PressMainButton(hwnd, x, y)) bPressed = true;
    if (PressPlayStop(hwnd, x, y)) bPressed = true;
    if (!bPressed && !g_bSweepStarted && BeginFrequencyDrag(x, y)) InvalidateElement(hwnd, LAYOUT_FREQUENCY_TRACKBAR);
}

void OnMouseMove(HWND hwnd, int x, int y) {
    if (g_FreqTrackbar.m_bTracking) {
        MoveFrequencyDrag(hwnd, x, y);
        return;
    }
    CTouchButton* const order[] = {&btnTitle, &btnChannel1, &btnChannel2, &btnChannel3, &btnChannel4, &btnChannel5,
                                   &btnChannel6, &btnVolume, &btnFF, &btnRew, &btnPlay, &btnStop};
    const POINT pt{x, y};
    for (CTouchButton* button : order) {
        if (button->m_bPressed && !PtInRect(&button->m_rcButton, pt)) {
            // Left the button: it is no longer pressed, and coming back does not press it
            // again. Sliding off a seek button is how a person takes back the press, so its
            // long-press seek does not start either.
            button->m_bPressed = 0;
            if (button == &btnRew) KillTimer(hwnd, ID_SEEKDOWN_LONGPRESS_TIMER);
            if (button == &btnFF) KillTimer(hwnd, ID_SEEKUP_LONGPRESS_TIMER);
            InvalidateRect(hwnd, &button->m_rcButton, FALSE);
            return;
        }
    }
}

void OnLButtonUp(HWND hwnd, int x, int y) {
    AppLog(L" OnLButtonUp :: x [%d] y [%d] ", x, y);
    ReleaseCapture();

    // A release with no press of this window before it (the press went to another
    // window, or the screen turned in between) acts on nothing.
    if (g_bPenDown) {
        if (g_bShowVolumeBar) {
            ReleaseVolumeBar(hwnd, x, y);
        } else {
            ReleaseMainControl(hwnd, x, y);
            // Any release ends the delete mode, after the action on a preset.
            if (g_bDeleteFavoriteMode) {
                g_bDeleteFavoriteMode = 0;
                RefreshPresetButtons();
                InvalidateAll(hwnd);
            } else if (btnPlay.OnRelease(x, y)) {
                AppLog(L"Play button is pressed ");
                TessaroOnOff();
            } else if (btnStop.OnRelease(x, y)) {
                TessaroOnOff();
            }
        }
    }
    EndPenGesture(hwnd);
}
