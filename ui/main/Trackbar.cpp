/*
 * Keeps a slider's value, range and pixel geometry. The value is stored as given and limited to
 * the range only when GetPos reads it, so a later change of range applies to the stored value at
 * once. Create and the setters for thumb, track and range recompute the furthest thumb position,
 * which depends on both track and thumb size.
 */
#include "ui/main/Trackbar.h"

CTrackbar::CTrackbar()
    : m_bTracking(0), m_ptThumb{0, 0}, m_lPos(0), m_lRangeMin(0), m_lRangeMax(0), m_nOrientation(0),
      m_nThumbWidth(0), m_nThumbHeight(0), m_lMaxPos(0), m_nX1(0), m_nY1(0), m_nX2(0), m_nY2(0),
      m_lLineSize(1), m_rcThumb{0, 0, 0, 0} {}

void CTrackbar::UpdateMaxPos() {
    // The thumb is placed by its left or top edge, so its furthest position is the track's end
    // less its own size: an end of 300 and a width of 20 give 280.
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
    m_ptThumb = {x1 + 3, y1};
    UpdateMaxPos();
}

void CTrackbar::SetThumbSize(int nWidth, int nHeight) {
    m_nThumbWidth = nWidth;
    m_nThumbHeight = nHeight;
    UpdateMaxPos();
}

void CTrackbar::SetTrackRect(int x1, int y1, int x2, int y2) {
    // Only the coordinate across the track follows the new rectangle; the one along it is kept.
    if (m_nOrientation == 0) m_ptThumb.y = y1; else m_ptThumb.x = x1;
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

int CTrackbar::SetPos(LONG lPos) {
    m_lPos = lPos;
    return 0;
}

LONG CTrackbar::GetPos() const {
    // One read of the atomic, so the tests and the result use the same value even if a worker
    // calls SetPos meanwhile.
    LONG lPos = m_lPos;
    if (lPos < m_lRangeMin) return m_lRangeMin;
    if (lPos > m_lRangeMax) return m_lRangeMax;
    return lPos;
}

LONG CTrackbar::LineUp() {
    // Steps from the limited position, so overshoot does not build up: at a maximum of 10 with
    // step 1 this stores 11 and returns 10, and the next LineDown gives 9.
    m_lPos = GetPos() + m_lLineSize;
    return GetPos();
}

LONG CTrackbar::LineDown() {
    m_lPos = GetPos() - m_lLineSize;
    return GetPos();
}

LONG CTrackbar::SetCoordiateToPos(int) { return GetPos(); }

void CTrackbar::GetThumbRect(RECT* pRect) {
    // The thumb is drawn from 33 pixels below m_ptThumb.y. With a null pRect only m_rcThumb is
    // refreshed.
    m_rcThumb = {m_ptThumb.x, m_ptThumb.y + 33, m_ptThumb.x + m_nThumbWidth, m_ptThumb.y + 33 + m_nThumbHeight};
    if (pRect) *pRect = m_rcThumb;
}
