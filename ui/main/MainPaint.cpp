// Painting of the main screen: the frame is composed off-screen and copied in one blit.
#include "ui/main/MainScreen.h"

#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/main/MainSkin.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/DisplayMode.h"

void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC hdcFrame = CreateCompatibleDC(hdc);
    HBITMAP hFrame = CreateCompatibleBitmap(hdc, rc.right, rc.bottom);
    HGDIOBJ hOld = SelectObject(hdcFrame, hFrame);
    DrawBitmap(hdcFrame, 0, 0, g_hMainBackground[g_nDisplayMode == 1 ? 1 : 0], FALSE);
    BitBlt(hdc, 0, 0, rc.right, rc.bottom, hdcFrame, 0, 0, SRCCOPY);
    SelectObject(hdcFrame, hOld);
    DeleteObject(hFrame);
    DeleteDC(hdcFrame);
    EndPaint(hwnd, &ps);
}
