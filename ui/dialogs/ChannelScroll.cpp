// The channel list's pen, keys and motion: the list follows the finger, a flick glides on
// easing out (each 1 ms tick covers a third of the way left), a pull past either end
// bounces back, a short list settles at the top, a tap on a resting list tunes the row.
// The ticks are window timers, so they run on the kernel's clock.
#include "channels/ChannelListManager.h"
#include "control/ControlGlobals.h"
#include "control/RadioPower.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/main/MainControls.h"

float g_fLastPenY = 0.0f;
int g_nPenDownY = 0;
float g_fReleasePos = 0.0f;
float g_fLastStep = 0.0f;

namespace {

constexpr float kGlideDivisor = 3.0f;
constexpr float kBounceSettle = 2.0f;
constexpr float kGlideSettle = 1.0f;
constexpr float kOvershoot = 50.0f;
constexpr int kTapTravel = 9;
constexpr float kFastList = 3.0f;
constexpr unsigned kOffScreenY = 60000;
constexpr UINT kTickMs = 1;

LONG Count() { return g_ChannelManager.GetAllChannelCnt(); }

void StartTimer(HWND hDlg, UINT_PTR nId) { SetTimer(hDlg, nId, kTickMs, nullptr); }

// After a release, a finished glide or the pen leaving the top: back inside the limits.
void ReleaseCheck(HWND hDlg) {
    const LONG n = Count();
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    if (g_fScrollPos > 0.0f) {
        Channels_StopMotionTimers(hDlg);
        StartTimer(hDlg, ID_TIMER_BOUNCE_TOP);
    } else if (n < layout.nRowsFit) {
        Channels_StopMotionTimers(hDlg);
        StartTimer(hDlg, ID_TIMER_SETTLE);
    } else if (g_fScrollPos < static_cast<float>(ChannelsBottomLimit(n))) {
        Channels_StopMotionTimers(hDlg);
        StartTimer(hDlg, ID_TIMER_BOUNCE_BOTTOM);
    }
}

// After every glide tick: a glide that runs far past an end turns into a bounce.
void OvershootCheck(HWND hDlg) {
    const LONG n = Count();
    if (g_fScrollPos > kOvershoot) {
        Channels_StopMotionTimers(hDlg);
        StartTimer(hDlg, ID_TIMER_BOUNCE_TOP);
    } else if (g_fScrollPos < static_cast<float>(ChannelsBottomLimit(n) - 50) && n >= ChannelsLayout().nRowsFit) {
        Channels_StopMotionTimers(hDlg);
        StartTimer(hDlg, ID_TIMER_BOUNCE_BOTTOM);
    }
}

// One eased step towards the target; the step still to go is kept for the tap test.
void StepTowards(float fTarget) {
    g_fScrollPos = g_fScrollPos + (fTarget - g_fScrollPos) / kGlideDivisor;
    g_fLastStep = (fTarget - g_fScrollPos) / kGlideDivisor;
}

void SelectHighlightedRow(HWND hDlg) {
    CHANNELINFO info{};
    if (g_nSelectedRow < 0 || g_nSelectedRow >= Count() || !g_ChannelManager.GetChannel(g_nSelectedRow, &info)) return;
    g_ChannelManager.SetCurrentChannel(-1, info.dwFrequency);
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
    SetEvent(g_hTuneEvent);
    InvalidateRect(hDlg, nullptr, FALSE);
}

void OnTapWithRadioOff(HWND hDlg) { ShowWarningBox(hDlg, 118); }

}  // namespace

void Channels_StopMotionTimers(HWND hDlg) {
    KillTimer(hDlg, ID_TIMER_BOUNCE_TOP);
    KillTimer(hDlg, ID_TIMER_BOUNCE_BOTTOM);
    KillTimer(hDlg, ID_TIMER_GLIDE);
}

void Channels_OnLButtonDown(HWND hDlg, int x, int y) {
    g_bKeyScrolled = FALSE;
    g_bChannelsPenDown = TRUE;
    SetCapture(hDlg);
    pt = {x, y};
    g_nTouchPhase = TOUCH_PRESSED;
    g_fLastPenY = static_cast<float>(y);
    // A gesture's glide and a delete button's clean release look at this gesture's moves
    // only: a delta left from the last flick would glide a plain tap on, and keep the
    // first tap after scrolling from deleting its row.
    g_fLastMoveDelta = 0.0f;
    if (btnBack.OnPress(x, y)) InvalidateRect(hDlg, &btnBack.m_rcButton, FALSE);
    g_nPenDownY = y;
    Channels_StopMotionTimers(hDlg);
    // The row a tap tunes is the one under the pen now, not the one the next paint would
    // find: pen-down and pen-up may both be handled before that paint.
    const int nRow = ChannelsRowAt(pt);
    if (nRow >= 0) g_nSelectedRow = nRow;
    InvalidateRect(hDlg, nullptr, FALSE);
}

void Channels_OnMouseMove(HWND hDlg, int x, int y) {
    if (!g_bChannelsPenDown) return;
    g_nTouchPhase = TOUCH_MOVING;
    int yList = y;
    if (static_cast<unsigned>(y) > kOffScreenY) {
        ReleaseCapture();
        ReleaseCheck(hDlg);
        yList = -1;
    }
    g_fLastMoveDelta = static_cast<float>(y - pt.y);
    pt = {x, y};
    g_fScrollPos = g_fScrollPos + (static_cast<float>(yList) - g_fLastPenY);
    g_fLastPenY = static_cast<float>(yList);
    POINT ptList = {x, yList};
    if (btnBack.m_bPressed && !PtInRect(&btnBack.m_rcButton, ptList)) {
        btnBack.m_bPressed = 0;
        InvalidateRect(hDlg, &btnBack.m_rcButton, FALSE);
    }
    InvalidateRect(hDlg, nullptr, FALSE);
}

void Channels_OnLButtonUp(HWND hDlg, int x, int y) {
    g_bChannelsPenDown = FALSE;
    ReleaseCapture();
    pt = {x, y};
    const int nDrag = y - g_nPenDownY;
    g_nTouchPhase = TOUCH_RELEASED;
    if (btnBack.OnRelease(x, y)) {
        btnBack.m_bPressed = 0;
        EndDialog(hDlg, IDOK);
    } else {
        // Only a release on a row is a tap on it: the title band, the scroll bar's strip
        // and the space below the last row tap nothing, whatever row was highlighted.
        const int nTappedRow = ChannelsRowAt(pt);
        if (g_nChannelsMode == CHANNELS_MODE_NORMAL && nTappedRow >= 0 && nDrag >= -kTapTravel &&
            nDrag <= kTapTravel) {
            if (!g_TessaroDrvInterface.IsRadioOn()) {
                OnTapWithRadioOff(hDlg);
            } else if (g_fLastStep >= -kFastList && g_fLastStep <= kFastList) {
                g_nSelectedRow = nTappedRow;
                SelectHighlightedRow(hDlg);
                ReleaseCheck(hDlg);
                return;
            } else {
                g_fLastStep = 0.0f;
            }
        }
    }
    // The glide from where the pen left the list.
    btnBack.m_bPressed = 0;
    InvalidateRect(hDlg, nullptr, FALSE);
    g_fReleasePos = g_fScrollPos;
    StartTimer(hDlg, ID_TIMER_GLIDE);
    ReleaseCheck(hDlg);
}

void Channels_OnKeyDown(HWND, UINT) { g_bChannelsPenDown = TRUE; }

void Channels_OnKeyUp(HWND hDlg, UINT nKey) {
    WCHAR szLine[80];
    wsprintfW(szLine, L"[TESSARO APP] Channels_OnKeyUp() wParam = 0x%lx \r\n", static_cast<unsigned long>(nKey));
    OutputDebugStringW(szLine);
    g_bChannelsPenDown = FALSE;
    if (nKey != VK_UP && nKey != VK_DOWN) return;
    const LONG n = Count();
    if (n == 0) {
        InvalidateRect(hDlg, nullptr, FALSE);
        return;
    }
    if (nKey == VK_UP && g_nSelectedRow > 0) --g_nSelectedRow;
    if (nKey == VK_DOWN && g_nSelectedRow < n - 1) ++g_nSelectedRow;
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    const int s = g_nSelectedRow;
    const int nFirst = static_cast<int>(-(g_fScrollPos / static_cast<float>(layout.nRowHeight)));
    if (nFirst < s) {
        if (nFirst + layout.nRowsFit - 1 < s)
            g_fScrollPos = -static_cast<float>((s - layout.nRowsFit + 1) * layout.nRowHeight);
    } else {
        g_fScrollPos = -static_cast<float>(s * layout.nRowHeight);
    }
    g_bKeyScrolled = TRUE;
    InvalidateRect(hDlg, nullptr, FALSE);
}

void Channels_OnTimer(HWND hDlg, UINT_PTR nTimerId) {
    const float fLimit = static_cast<float>(ChannelsBottomLimit(Count()));
    switch (nTimerId) {
    case ID_TIMER_BOUNCE_TOP:
        if (g_fScrollPos > kBounceSettle) {
            StepTowards(0.0f);
        } else {
            g_fScrollPos = 0.0f;
            KillTimer(hDlg, ID_TIMER_BOUNCE_TOP);
        }
        break;
    case ID_TIMER_SETTLE:
        if (g_fScrollPos < -kBounceSettle) {
            StepTowards(0.0f);
        } else {
            g_fScrollPos = 0.0f;
            KillTimer(hDlg, ID_TIMER_SETTLE);
        }
        break;
    case ID_TIMER_BOUNCE_BOTTOM:
        if (g_fScrollPos + kBounceSettle < fLimit) {
            StepTowards(fLimit);
        } else {
            g_fScrollPos = fLimit;
            KillTimer(hDlg, ID_TIMER_BOUNCE_BOTTOM);
        }
        break;
    case ID_TIMER_GLIDE: {
        const float fTarget = static_cast<float>(static_cast<int>(g_fLastMoveDelta * kGlideDivisor + g_fReleasePos));
        const float d = fTarget - g_fScrollPos;
        if (d > kGlideSettle || d < -kGlideSettle) {
            StepTowards(fTarget);
            OvershootCheck(hDlg);
        } else {
            KillTimer(hDlg, ID_TIMER_GLIDE);
            ReleaseCheck(hDlg);
            OvershootCheck(hDlg);
        }
        break;
    }
    default:
        return;
    }
    InvalidateRect(hDlg, nullptr, FALSE);
}
