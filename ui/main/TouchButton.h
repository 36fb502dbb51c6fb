// A rectangular touch button of the main screen that knows whether it is pressed and
// whether its last press was held long. User-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"

class CTouchButton {
public:
    CTouchButton();
    int SetRect(int nLeft, int nTop, int nRight, int nBottom);
    int OnPress(int x, int y);
    int OnRelease(int x, int y);
    HDC Draw(HDC hdcFrame, HDC hdcSource, HBITMAP hBitmap);

    BOOLEAN m_bPressed;
    BOOLEAN m_bLongPressed;
    DWORD m_dwPressTick;
    RECT m_rcButton;
};
