/*
 * Turns finished input decisions into changes of the shared controls and signals to the worker.
 * Tuning, seeking and volume are not carried out here: the new value is stored first, then an
 * event is set. Drawing is likewise only requested, by invalidating.
 */
#include "ui/main/MainInput.h"

#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "ui/main/MainScreenState.h"

namespace {
constexpr UINT kVolumeBarShowMs = 2000;
}

void InvalidateAll(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void InvalidateElement(HWND hwnd, MAIN_LAYOUT_ELEMENT eElement) {
    InvalidateRect(hwnd, &GetLayoutRect(eElement), FALSE);
}

bool InElement(MAIN_LAYOUT_ELEMENT eElement, int x, int y) {
    const POINT pt{x, y};
    return PtInRect(&GetLayoutRect(eElement), pt) != FALSE;
}

void SetFrequencyFromTrackbar() {
    // The event carries no data, so the frequency must be stored before it is set; a worker woken
    // earlier could read the old one.
    g_ChannelManager.SetCurrentChannel(-1, static_cast<DWORD>(g_FreqTrackbar.GetPos()));
    SetEvent(g_hTuneEvent);
}

void StepFrequency(bool bUp) {
    g_TessaroDrvInterface.Cancel();
    if (bUp) {
        g_FreqTrackbar.LineUp();
    } else {
        g_FreqTrackbar.LineDown();
    }
    SetFrequencyFromTrackbar();
}

void StartSeek(bool bUp) {
    // Cleared before the request, as clearing it afterwards could wipe out the completion of a
    // very quick seek.
    ResetEvent(g_hAutoSeekDoneEvent);
    SetEvent(bUp ? g_hSeekUpEvent : g_hSeekDownEvent);
}

void StepVolume(HWND hwnd, bool bUp) {
    g_bShowVolumeBar = TRUE;
    SetTimer(hwnd, ID_VOLUME_POPUP_TIMER, kVolumeBarShowMs, nullptr);
    if (bUp) {
        g_VolumeTrackbar.LineUp();
    } else {
        g_VolumeTrackbar.LineDown();
    }
    SetEvent(g_hVolumeEvent);
    InvalidateAll(hwnd);
}

void EndPenGesture(HWND hwnd) {
    ClearButtonFlags();
    g_FreqTrackbar.m_bTracking = 0;
    g_VolumeTrackbar.m_bTracking = 0;
    g_bVolumeUpHeld = FALSE;
    g_bVolumeDownHeld = FALSE;
    g_bSweepStarted = FALSE;
    g_bPenDown = FALSE;
    // KillTimer merely fails for a timer that is not running, so this also works with no press
    // pending.
    KillTimer(hwnd, ID_SEEKDOWN_LONGPRESS_TIMER);
    KillTimer(hwnd, ID_SEEKUP_LONGPRESS_TIMER);
    InvalidateAll(hwnd);
}
