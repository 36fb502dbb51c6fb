// Bitmap statics: a template's SS_BITMAP control shows its bitmap resource, and
// STM_SETIMAGE swaps bitmaps and icons apart, handing back the one replaced.
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the test's checks so that they run inside WM_INITDIALOG: the control exists only while the
// modal call is running, and a plain callback cannot capture anything itself.
std::function<void(HWND)> g_body;
INT_PTR CALLBACK BodyProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    g_body(hDlg);
    EndDialog(hDlg, IDOK);
    return TRUE;
}

// Has pending painting done first, so that the pixel shows the image set last and not the one
// before it. Coordinates are relative to the control's client area.
COLORREF PixelOf(HWND hCtl, int x, int y) {
    UpdateWindow(hCtl);
    HDC dc = GetDC(hCtl);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hCtl, dc);
    return c;
}

TEST(StaticImage, BitmapStaticShowsItsResourceAndSwapsBitmapsApartFromIcons) {
    // The control has id 50 and names bitmap 500. No message sets the first image, so whatever
    // STM_GETIMAGE returns came from the template.
    const char* tmpl =
        "DIALOG 0 0 100 60\n"
        "CONTROL 500 50 STATIC 0 0 8 8 | SS_BITMAP\n";
    g_body = [](HWND hDlg) {
        ShowWindow(hDlg, SW_SHOW);
        HWND hCtl = GetDlgItem(hDlg, 50);
        // A failed ASSERT leaves only this lambda; BodyProc still ends the dialog, so the test
        // does not hang.
        ASSERT_TRUE(hCtl);
        HBITMAP loaded = reinterpret_cast<HBITMAP>(SendMessageW(hCtl, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(PixelOf(hCtl, 1, 1), RGB(255, 0, 0));
        EXPECT_EQ(PixelOf(hCtl, 6, 6), RGB(255, 255, 255)) << "beyond the 4x4 bitmap: the background";

        HDC screen = GetDC(nullptr);
        // Made compatible with the screen, because a fresh memory DC holds a monochrome bitmap and
        // would yield one without colour.
        HBITMAP blue = CreateCompatibleBitmap(screen, 4, 4);
        ReleaseDC(nullptr, screen);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, blue);
        RECT all{0, 0, 4, 4};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        // The bitmap is taken out of the DC before it is given to the control.
        SelectObject(mem, old);
        DeleteDC(mem);

        EXPECT_EQ(SendMessageW(hCtl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(blue)),
                  reinterpret_cast<LRESULT>(loaded));
        EXPECT_EQ(PixelOf(hCtl, 1, 1), RGB(0, 0, 255));
        // A bitmap is set at this point, yet asking for an icon gives 0: the answer depends on the
        // kind asked for.
        EXPECT_EQ(SendMessageW(hCtl, STM_GETIMAGE, IMAGE_ICON, 0), 0) << "no icon was set";
        // The replaced bitmap was handed back, so deleting it falls to the caller. The same goes
        // for blue, once the next call has put nothing in its place.
        DeleteObject(loaded);
        EXPECT_EQ(SendMessageW(hCtl, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(blue));
        DeleteObject(blue);
    };
    EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, BodyProc, 0), IDOK);
}

}  // namespace
