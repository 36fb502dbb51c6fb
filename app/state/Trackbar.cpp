/*
 * Converts between values and thumb pixels. The setup calls each recompute m_lMaxPos, the far end
 * of the thumb's travel; SetPos and the horizontal line steps go from value to pixel through
 * MoveThumb, and SetCoordiateToPos goes from pen to value. After Create, changing the thumb size,
 * track or range does not move the thumb along the track; a following SetPos does.
 */
#include "app/state/Trackbar.h"

#include "app/state/AppLog.h"

namespace {

// A non-negative float taken to the nearest integer, halves up, decided on the first
// decimal digit (the screen's rounding of a thumb offset).
LONG RoundOnFirstDecimal(float fValue) {
    const LONG lWhole = static_cast<LONG>(fValue);
    // 12.5 gives 125 tenths, last digit 5, so 13; 12.49 gives 124, last digit 4, so 12.
    const LONG lTenths = static_cast<LONG>(fValue * 10.0f);
    return lTenths % 10 >= 5 ? lWhole + 1 : lWhole;
}

}  // namespace

CTrackbar::CTrackbar()
    : m_bTracking(0), m_lPos(0), m_lRangeMin(0), m_lRangeMax(0), m_nOrientation(0), m_nThumbWidth(0),
      m_nThumbHeight(0), m_lMaxPos(0), m_nX1(0), m_nY1(0), m_nX2(0), m_nY2(0), m_lLineSize(1), m_rcThumb{0, 0, 0, 0} {}

void CTrackbar::UpdateMaxPos() {
    // Keeps the thumb's far edge on the track's end: a track ending at 220 with a 16 pixel thumb
    // gives 204.
    m_lMaxPos = m_nOrientation == 0 ? m_nX2 - m_nThumbWidth : m_nY2 - m_nThumbHeight;
}

void CTrackbar::Create(int nOrientation, int x1, int y1, int x2, int y2, LONG lRangeMin, LONG lRangeMax) {
    m_nOrientation = nOrientation;
    m_nX1 = x1;
    m_nY1 = y1;
    m_nX2 = x2;
    m_nY2 = y2;
    m_lRangeMin = lRangeMin;
    m_lRangeMax = lRangeMax;
    m_ptThumb.x = x1 + 3;
    m_ptThumb.y = y1;
    UpdateMaxPos();
}

void CTrackbar::SetThumbSize(int nWidth, int nHeight) {
    m_nThumbWidth = nWidth;
    m_nThumbHeight = nHeight;
    UpdateMaxPos();
}

void CTrackbar::SetTrackRect(int x1, int y1, int x2, int y2) {
    if (m_nOrientation == 0) {
        m_ptThumb.y = y1;
    } else {
        m_ptThumb.x = x1;
    }
    m_nX1 = x1;
    m_nY1 = y1;
    m_nX2 = x2;
    m_nY2 = y2;
    UpdateMaxPos();
}

void CTrackbar::SetRange(LONG lMin, LONG lMax, LONG lLineSize) {
    m_lRangeMin = lMin;
    m_lRangeMax = lMax;
    m_lLineSize = lLineSize;
    UpdateMaxPos();
}

bool CTrackbar::ThumbForPos(LONG lPos, LONG* plThumb) const {
    // An empty range would make the span below zero-width and the division by it meaningless.
    if (!RangeConfigured()) return false;
    const LONG lMin = m_lRangeMin;
    const LONG lSpan = m_lRangeMax - lMin;
    const LONG lMaxPos = m_lMaxPos;
    if (m_nOrientation == 0) {
        // With x1 = 20, m_lMaxPos = 204 and a range of 0 to 100, position 50 gives 184 * 50 / 100
        // = 92, so thumb x is 112.
        const float fOffset = static_cast<float>(lMaxPos - m_nX1) * static_cast<float>(lPos - lMin) /
                              static_cast<float>(lSpan);
        *plThumb = m_nX1 + RoundOnFirstDecimal(fOffset);
    } else {
        // Vertical tracks count from the bottom: the minimum sits at m_lMaxPos and the maximum at
        // y1.
        const float fOffset = static_cast<float>(lMaxPos - m_nY1) * static_cast<float>(lPos - lMin) /
                              static_cast<float>(lSpan);
        *plThumb = lMaxPos - RoundOnFirstDecimal(fOffset);
    }
    return true;
}

void CTrackbar::MoveThumb(LONG lPos) {
    LONG lThumb = 0;
    if (!ThumbForPos(lPos, &lThumb)) return;
    if (m_nOrientation == 0) {
        m_ptThumb.x = lThumb;
    } else {
        m_ptThumb.y = lThumb;
    }
}

int CTrackbar::SetPos(LONG lPos) {
    m_lPos = lPos;
    MoveThumb(lPos);
    AppLog(L"CTrackbar::SetPos() m_lPos  = %d --> m_ptThumb.y = %d,   ", lPos, m_ptThumb.y.load());
    return 0;
}

LONG CTrackbar::GetPos() {
    // A vertical position is returned as stored, neither clamped nor snapped.
    if (m_nOrientation != 0) return m_lPos;
    const LONG lMin = m_lRangeMin;
    const LONG lMax = m_lRangeMax;
    LONG lPos = m_lPos;
    if (lPos <= lMin) {
        lPos = lMin;
        m_lPos = lPos;
        if (RangeConfigured()) m_ptThumb.x = m_nX1.load();
    } else if (lPos >= lMax) {
        lPos = lMax;
        m_lPos = lPos;
    }
    const LONG lLine = m_lLineSize;
    // Guards the remainder below against a zero divisor; the position then goes back unsnapped.
    if (lLine <= 0) return lPos;
    // With minimum 8750 and line size 10, position 8757 leaves 7 and returns 8750.
    const DWORD dwRest = static_cast<DWORD>(lPos - lMin) % static_cast<DWORD>(lLine);
    return lPos - static_cast<LONG>(dwRest);
}

LONG CTrackbar::LineUp() {
    const LONG lPos = m_lPos;
    if (m_nOrientation == 0) {
        // Wraps only from the maximum; a step that overshoots it, such as 95 + 10 in 0 to 100, is
        // clamped by GetPos.
        const LONG lNew = lPos < m_lRangeMax ? lPos + m_lLineSize : m_lRangeMin.load();
        m_lPos = lNew;
        MoveThumb(lNew);
        return GetPos();
    }
    // The vertical step changes only the value; the thumb waits for SetPos.
    if (lPos < m_lRangeMax) m_lPos = lPos + m_lLineSize;
    return m_lPos;
}

LONG CTrackbar::LineDown() {
    const LONG lPos = m_lPos;
    if (m_nOrientation == 0) {
        // Compared as unsigned words, as the screen always has: a step below the minimum
        // wraps to the top of the band.
        const bool bBelow = static_cast<DWORD>(lPos - m_lLineSize) < static_cast<DWORD>(m_lRangeMin.load());
        const LONG lNew = bBelow ? m_lRangeMax.load() : lPos - m_lLineSize;
        m_lPos = lNew;
        MoveThumb(lNew);
        return GetPos();
    }
    if (lPos > m_lRangeMin) m_lPos = lPos - m_lLineSize;
    return m_lPos;
}

LONG CTrackbar::SetCoordiateToPos(int x) {
    const LONG lMaxPos = m_lMaxPos;
    const int nX1 = m_nX1;
    // Without a range or a pixel span there is nothing to map the pen to.
    if (!RangeConfigured() || lMaxPos == nX1) return GetPos();
    // The last thumb width of the track counts as the maximum, so the thumb does not run past the
    // end there.
    if (lMaxPos <= x && x <= m_nX2) {
        m_ptThumb.x = lMaxPos;
        m_lPos = m_lRangeMax.load();
    } else {
        // A pen left of the track yields a value below the minimum, which GetPos clamps, returning
        // the thumb to x1.
        m_ptThumb.x = x;
        const LONG lMin = m_lRangeMin;
        const float fPos = static_cast<float>(lMin) + static_cast<float>(m_lRangeMax - lMin) *
                                                          static_cast<float>(x - nX1) /
                                                          static_cast<float>(lMaxPos - nX1);
        m_lPos = static_cast<LONG>(fPos);
    }
    return GetPos();
}

void CTrackbar::GetThumbRect(RECT* pRect) {
    const LONG x = m_ptThumb.x;
    const LONG y = m_ptThumb.y + kThumbDrop;
    m_rcThumb = {x, y, x + m_nThumbWidth, y + m_nThumbHeight};
    // A null pRect still refreshes m_rcThumb.
    if (pRect) *pRect = m_rcThumb;
}
