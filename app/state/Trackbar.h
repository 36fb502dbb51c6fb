// A horizontal or vertical slider of the main screen: maps between a value range and
// pixel coordinates. Arithmetic that mixes pixels and values is single precision, as the
// screen has always computed it, so every thumb lands on the same pixel.
//
// Threads: the UI thread configures and drives it; the seek worker calls GetPos and
// SetPos on the frequency trackbar and GetPos on the volume trackbar. Every field is an
// atomic word, so a paint or a worker sees each value whole (the state of one call while
// another runs, never a torn word). No lock: two calls may interleave.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Rect.h"

#include <atomic>

// The thumb's reference point, shared with the seek worker.
struct TRACKBAR_POINT {
    std::atomic<LONG> x{0};
    std::atomic<LONG> y{0};
};

class CTrackbar {
public:
    CTrackbar();
    CTrackbar(const CTrackbar&) = delete;
    CTrackbar& operator=(const CTrackbar&) = delete;

    // nOrientation 0 horizontal, 1 vertical; the thumb point starts at (x1 + 3, y1).
    void Create(int nOrientation, int x1, int y1, int x2, int y2, LONG lRangeMin, LONG lRangeMax);
    void SetThumbSize(int nWidth, int nHeight);
    // Moves the track (horizontal: thumb y follows y1; vertical: thumb x follows x1).
    void SetTrackRect(int x1, int y1, int x2, int y2);
    void SetRange(LONG lMin, LONG lMax, LONG lLineSize);
    // Stores the position and moves the thumb; always 0. With no range configured no call
    // moves the thumb.
    int SetPos(LONG lPos);
    // The position clamped into the range (horizontal; the thumb goes to the track's
    // start with a clamp to the minimum) and snapped down to the line-size grid counted
    // from the minimum. The clamp is stored; the snap is not.
    LONG GetPos();
    // One line up / down. Horizontal wraps at the ends and returns GetPos; vertical stops
    // at the ends and returns the position.
    LONG LineUp();
    LONG LineDown();
    // Position from a pen x on a horizontal track; returns GetPos. With no pixel span
    // configured the position and the thumb stay.
    LONG SetCoordiateToPos(int x);
    // (thumb x, thumb y + 33, + thumb width, + thumb height), also kept in m_rcThumb.
    void GetThumbRect(RECT* pRect);

    std::atomic<BOOLEAN> m_bTracking;
    TRACKBAR_POINT m_ptThumb;
    std::atomic<LONG> m_lPos;
    std::atomic<LONG> m_lRangeMin;
    std::atomic<LONG> m_lRangeMax;
    std::atomic<int> m_nOrientation;
    std::atomic<int> m_nThumbWidth;
    std::atomic<int> m_nThumbHeight;
    std::atomic<LONG> m_lMaxPos;
    std::atomic<int> m_nX1;
    std::atomic<int> m_nY1;
    std::atomic<int> m_nX2;
    std::atomic<int> m_nY2;
    std::atomic<LONG> m_lLineSize;
    RECT m_rcThumb;  // UI thread only (paint)

    // The thumb is drawn this far below its reference point.
    static constexpr int kThumbDrop = 33;

private:
    // A range of no width was never configured (the window came up without COM).
    bool RangeConfigured() const { return m_lRangeMax != m_lRangeMin; }
    void UpdateMaxPos();
    // Thumb x (horizontal) or y (vertical) for a position; false when the range is empty.
    bool ThumbForPos(LONG lPos, LONG* plThumb) const;
    void MoveThumb(LONG lPos);
};
