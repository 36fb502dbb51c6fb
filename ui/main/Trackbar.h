// A horizontal or vertical slider of the main screen: maps between a value range and
// pixel coordinates. User-interface thread, except GetPos and SetPos, which the workers
// call too (the position is an atomic word).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Rect.h"

#include <atomic>

class CTrackbar {
public:
    CTrackbar();

    void Create(int nOrientation, int x1, int y1, int x2, int y2, LONG lRangeMin, LONG lRangeMax);
    void SetThumbSize(int nWidth, int nHeight);
    void SetTrackRect(int x1, int y1, int x2, int y2);
    void SetRange(LONG lMin, LONG lMax, LONG lLineSize);
    int SetPos(LONG lPos);
    LONG GetPos() const;
    LONG LineUp();
    LONG LineDown();
    LONG SetCoordiateToPos(int x);
    void GetThumbRect(RECT* pRect);

    BOOLEAN m_bTracking;
    POINT m_ptThumb;
    std::atomic<LONG> m_lPos;
    LONG m_lRangeMin;
    LONG m_lRangeMax;
    int m_nOrientation;
    int m_nThumbWidth;
    int m_nThumbHeight;
    LONG m_lMaxPos;
    int m_nX1;
    int m_nY1;
    int m_nX2;
    int m_nY2;
    LONG m_lLineSize;
    RECT m_rcThumb;

private:
    void UpdateMaxPos();
};
