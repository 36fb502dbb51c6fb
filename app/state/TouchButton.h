// A rectangular touch button of the main screen that knows whether it is pressed and
// whether its last press was held long. User-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"

class CTouchButton {
public:
    // A press held longer than this (ms) is a long press; exactly this long is short.
    static constexpr DWORD kLongPressMs = 500;

    CTouchButton();
    // Stores the rectangle; 1.
    int SetRect(int nLeft, int nTop, int nRight, int nBottom);
    // 1 when (x, y) is inside: pressed, the tick noted, the press vibration played. 0
    // otherwise, with the pressed flag left as it was.
    int OnPress(int x, int y);
    // 1 when the pressed button is released inside: a long press is noted (the tick
    // difference is taken modulo 2^32, so a wrap of the tick counter changes nothing) and
    // the release vibration played. Neither call clears the flags: the pen handlers do.
    int OnRelease(int x, int y);
    // Copies the bitmap at its natural size to the top-left corner with the magenta key;
    // returns hdcFrame. A null bitmap draws nothing.
    HDC Draw(HDC hdcFrame, HDC hdcSource, HBITMAP hBitmap);

    BOOLEAN m_bPressed;
    BOOLEAN m_bLongPressed;
    DWORD m_dwPressTick;
    RECT m_rcButton;
};
