/*
 * Tracks a touch from pen down to pen up: OnPress notes the tick, OnRelease measures the time
 * since then, and both test the point against the stored rectangle.
 */
#include "app/state/TouchButton.h"

#include "app/state/TouchVibe.h"
#include "platform/kernel/Kernel.h"

CTouchButton::CTouchButton() : m_bPressed(0), m_bLongPressed(0), m_dwPressTick(0), m_rcButton{0, 0, 0, 0} {}

int CTouchButton::SetRect(int nLeft, int nTop, int nRight, int nBottom) {
    m_rcButton = {nLeft, nTop, nRight, nBottom};
    return 1;
}

int CTouchButton::OnPress(int x, int y) {
    m_dwPressTick = 0;
    POINT pt{x, y};
    if (!PtInRect(&m_rcButton, pt)) return 0;
    m_bPressed = 1;
    m_dwPressTick = GetTickCount();
    PlayTouchPressVibe();
    return 1;
}

int CTouchButton::OnRelease(int x, int y) {
    POINT pt{x, y};
    if (!PtInRect(&m_rcButton, pt) || !m_bPressed) return 0;
    // Pressed at 0xFFFFFF00 and released at 0x100, the difference is 0x200 = 512 ms, a long press.
    if (static_cast<DWORD>(GetTickCount() - m_dwPressTick) > kLongPressMs) m_bLongPressed = 1;
    m_dwPressTick = 0;
    PlayTouchReleaseVibe();
    return 1;
}

HDC CTouchButton::Draw(HDC hdcFrame, HDC hdcSource, HBITMAP hBitmap) {
    BITMAP bm{};
    if (!hBitmap || !GetObjectW(hBitmap, sizeof bm, &bm)) return hdcFrame;
    HGDIOBJ hOld = SelectObject(hdcSource, hBitmap);
    TransparentImage(hdcFrame, m_rcButton.left, m_rcButton.top, bm.bmWidth, bm.bmHeight, hdcSource, 0, 0, bm.bmWidth,
                     bm.bmHeight, RGB(255, 0, 255));
    // Puts the earlier bitmap back, since a bitmap still selected into a device context cannot be
    // deleted.
    SelectObject(hdcSource, hOld);
    return hdcFrame;
}
