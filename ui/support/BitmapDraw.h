// The skin's ordinary bitmaps drawn into a device context: at natural size (opaque or
// with the magenta key), stretched, or alpha-blended from a resource. The caller's
// bitmaps are never deleted; a null bitmap draws nothing.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"

// Pixels of exactly this colour in a skin bitmap are not painted.
inline constexpr COLORREF g_crTransparentKey = RGB(255, 0, 255);

void DrawBitmap(HDC hdc, int x, int y, HBITMAP hBitmap, BOOL bTransparent);
void StretchBitmap(HDC hdc, int x, int y, int nWidth, int nHeight, HBITMAP hBitmap);
// Loads bitmap resource nResourceID of hInstance (32-bit, premultiplied alpha), blends it
// at (x, y) at natural size with its per-pixel alpha, and deletes it again.
void AlphaBlendBitmap(HDC hdc, int x, int y, UINT nResourceID, HINSTANCE hInstance);
