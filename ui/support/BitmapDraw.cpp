// DrawBitmap, StretchBitmap and AlphaBlendBitmap: each builds and frees its own memory DC.
#include "ui/support/BitmapDraw.h"

#include "platform/resources/Resources.h"

namespace {

// A memory DC with hBitmap selected, and the bitmap's natural size.
struct SelectedBitmap {
    // Stops at the first step that fails and leaves the remaining members at null or zero, which
    // ok() then reports.
    SelectedBitmap(HDC hdc, HBITMAP hBitmap) {
        if (!hBitmap) return;
        hdcMem = CreateCompatibleDC(hdc);
        if (!hdcMem) return;
        hOld = SelectObject(hdcMem, hBitmap);
        BITMAP bm{};
        if (hOld && GetObject(hBitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm)) {
            width = bm.bmWidth;
            height = bm.bmHeight;
        }
    }
    ~SelectedBitmap() {
        if (!hdcMem) return;
        // The old bitmap goes back in before the DC is deleted, which releases hBitmap for its
        // owner.
        if (hOld) SelectObject(hdcMem, hOld);
        DeleteDC(hdcMem);
    }
    // A copy would delete the same DC twice.
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    bool ok() const { return hdcMem && hOld && width > 0 && height > 0; }

    HDC hdcMem = nullptr;
    HGDIOBJ hOld = nullptr;
    int width = 0;
    int height = 0;
};

}  // namespace

// Draws at natural size; when bTransparent is set, pixels of colour g_crTransparentKey are left
// out.
void DrawBitmap(HDC hdc, int x, int y, HBITMAP hBitmap, BOOL bTransparent) {
    SelectedBitmap src(hdc, hBitmap);
    if (!src.ok()) return;
    if (bTransparent)
        TransparentImage(hdc, x, y, src.width, src.height, src.hdcMem, 0, 0, src.width, src.height,
                         g_crTransparentKey);
    else
        BitBlt(hdc, x, y, src.width, src.height, src.hdcMem, 0, 0, SRCCOPY);
}

// The whole bitmap is scaled to nWidth by nHeight, without keeping its proportions.
void StretchBitmap(HDC hdc, int x, int y, int nWidth, int nHeight, HBITMAP hBitmap) {
    SelectedBitmap src(hdc, hBitmap);
    if (!src.ok()) return;
    StretchBlt(hdc, x, y, nWidth, nHeight, src.hdcMem, 0, 0, src.width, src.height, SRCCOPY);
}

// Loads the resource anew at each call and owns the handle, so it frees it here too.
void AlphaBlendBitmap(HDC hdc, int x, int y, UINT nResourceID, HINSTANCE hInstance) {
    HBITMAP hBitmap = LoadBitmapW(hInstance, MAKEINTRESOURCEW(nResourceID));
    if (!hBitmap) return;
    {
        SelectedBitmap src(hdc, hBitmap);
        if (src.ok()) {
            // Constant alpha 255 leaves the blending to each pixel's own alpha, which AlphaBlend
            // expects in a 32-bit bitmap with premultiplied colours.
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(hdc, x, y, src.width, src.height, src.hdcMem, 0, 0, src.width, src.height, bf);
        }
    }
    // The inner block has ended, so src has already deselected the bitmap; while still selected it
    // could not be deleted.
    DeleteObject(hBitmap);
}
