#include "ui/main/FrequencyDrag.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "platform/kernel/Kernel.h"
#include "ui/main/MainInput.h"

namespace {

// Width of the zones beside the track that go to the band's ends.
constexpr int kEdgeZone = 40;

// The frequency this gesture last asked the seek worker to tune to; -1 for none yet.
LONG g_lDragTunedPos = -1;

bool InRect(int nLeft, int nTop, int nRight, int nBottom, int x, int y) {
    const RECT rc{nLeft, nTop, nRight, nBottom};
    return PtInRect(&rc, POINT{x, y}) != FALSE;
}

void RequestTune(LONG lPos) {
    g_lDragTunedPos = lPos;
    g_ChannelManager.SetCurrentChannel(-1, static_cast<DWORD>(lPos));
    SetEvent(g_hTuneEvent);
}

// Moves the thumb to an end of the band and tunes there when it was not there already.
void MoveToBandEdge(HWND hwnd, bool bHighest) {
    const LONG lBefore = g_FreqTrackbar.GetPos();
    g_FreqTrackbar.SetPos(bHighest ? g_FreqTrackbar.m_lRangeMax.load() : g_FreqTrackbar.m_lRangeMin.load());
    const LONG lPos = g_FreqTrackbar.GetPos();
    if (lPos != lBefore) RequestTune(lPos);
    InvalidateAll(hwnd);
}

}  // namespace

bool BeginFrequencyDrag(int x, int y) {
    RECT rcThumb;
    g_FreqTrackbar.GetThumbRect(&rcThumb);
    const POINT pt{x, y};
    if (!InElement(LAYOUT_FREQUENCY_TRACKBAR, x, y) && !PtInRect(&rcThumb, pt)) return false;
    g_FreqTrackbar.m_bTracking = 1;
    g_lDragTunedPos = -1;
    return true;
}

void MoveFrequencyDrag(HWND hwnd, int x, int y) {
    if (!g_FreqTrackbar.m_bTracking) return;
    const int x1 = g_FreqTrackbar.m_nX1, y1 = g_FreqTrackbar.m_nY1;
    const int x2 = g_FreqTrackbar.m_nX2, y2 = g_FreqTrackbar.m_nY2;
    if (InRect(x1, y1, x2, y2, x, y)) {
        AppLog(L"point.x = %d, point.y = %d", x, y);
        const LONG lBefore = g_FreqTrackbar.GetPos();
        const LONG lPos = g_FreqTrackbar.SetCoordiateToPos(x);
        if (lPos != lBefore) RequestTune(lPos);
        InvalidateAll(hwnd);
    } else if (InRect(x1 - kEdgeZone, y1, x1, y2, x, y)) {
        AppLog(L"frequency trackbar left");
        MoveToBandEdge(hwnd, false);
    } else if (InRect(x2, y1, x2 + kEdgeZone, y2, x, y)) {
        AppLog(L"frequency trackbar right ");
        MoveToBandEdge(hwnd, true);
    } else {
        // Off the scale: the drag ends where the last move tuned.
        g_FreqTrackbar.m_bTracking = 0;
        InvalidateAll(hwnd);
    }
}

void ReleaseFrequencyDrag(int x) {
    g_FreqTrackbar.m_bTracking = 1;
    const LONG lPos = g_FreqTrackbar.SetCoordiateToPos(x);
    if (lPos != g_lDragTunedPos) RequestTune(lPos);
    AppLog(L" Frequency trackbar is pressed ");
}
