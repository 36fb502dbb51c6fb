// Drawing: device contexts, 32-bit bitmaps, brushes, pens, fonts, blits, lines and text.
//
// Pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory), top row first. Bitmaps
// made here keep an alpha byte: opaque drawing (fills, lines, text, 24-bit images) writes
// 0xFF, BitBlt copies the source's alpha, and 32-bit images keep the premultiplied alpha of
// their file, which is what AlphaBlend with AC_SRC_ALPHA expects. Surfaces owned by the
// window system (createBitmapOver below) are 0x00RRGGBB: everything drawn there has alpha 0.
//
// Every operation clips to the destination bitmap and to the DC's clip rectangles. A null
// or deleted handle (bitmap, font, brush, DC) makes the call draw nothing and fail quietly.
// Objects may be created and deleted on any thread while another thread paints; one DC is
// used by one thread at a time.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Rect.h"

#include <cstdint>
#include <span>
#include <string>

using HGDIOBJ = void*;
using HDC = struct HDC__*;
using HBITMAP = struct HBITMAP__*;
using HBRUSH = struct HBRUSH__*;
using HPEN = struct HPEN__*;
using HFONT = struct HFONT__*;
using HRGN = struct HRGN__*;
using HPALETTE = struct HPALETTE__*;

using COLORREF = DWORD;
#define RGB(r, g, b)                                                                    \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
#define CLR_INVALID 0xFFFFFFFFu

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

#define LF_FACESIZE 32
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700

// Raster operations (only SRCCOPY is drawn).
#define SRCCOPY 0x00CC0020u

// Stretch modes (recorded; every stretch is nearest-pixel).
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Pen styles (PS_SOLID is drawn, any width is one pixel; PS_NULL draws nothing).
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// DrawTextW formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u  // with DT_SINGLELINE only
#define DT_BOTTOM 0x00000008u   // with DT_SINGLELINE only
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_WORD_ELLIPSIS 0x00040000u

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);  // hdc may be NULL; the new DC holds a 1x1 stock bitmap
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);

// Objects. SelectObject returns the object it replaced (NULL on failure). DeleteObject of a
// stock object does nothing and succeeds; a bitmap deleted while selected stays usable by
// that DC until it is selected out.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ h);
HGDIOBJ GetStockObject(int i);
// BITMAP for bitmaps (bmBitsPixel: the depth of the file a bitmap was loaded from, else 32;
// the pixels themselves are always 32-bit, bmWidthBytes = 4 * stride), LOGFONTW for fonts.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv);
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);  // 32-bit, cleared to black
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* lplf);
#define CreateFontIndirect CreateFontIndirectW

// The program's own BITMAP resource, decoded (24-bit, 8-bit palette, 32-bit with alpha).
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
#define LoadBitmap LoadBitmapW

// DC attributes.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// Copies. Source and destination may be the same DC only when the rectangles do not overlap.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop);
// Copies like StretchBlt but leaves every destination pixel whose source is exactly
// crTransparent untouched. hSrc is a DC or a bitmap.
BOOL TransparentImage(HDC hdcDest, LONG dstX, LONG dstY, LONG dstCx, LONG dstCy, HANDLE hSrc, LONG srcX,
                      LONG srcY, LONG srcCx, LONG srcCy, COLORREF crTransparent);
#define TransparentBlt TransparentImage
// Source-over: premultiplied source with AC_SRC_ALPHA, scaled by SourceConstantAlpha.
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);

// Fills, lines, pixels.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);  // pen outline, brush inside
BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt);
BOOL LineTo(HDC hdc, int x, int y);  // the end point itself is not drawn
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Clipping (device coordinates). IntersectClipRect narrows the DC's clip; SelectClipRgn
// with NULL lifts it. Results: NULLREGION 1, SIMPLEREGION 2, COMPLEXREGION 3, ERROR 0.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN hrgn);
int GetClipBox(HDC hdc, LPRECT lprect);

// Text. A positive LOGFONT height is the cell height in pixels (ascent + descent), a
// negative one the em height. "Tahoma" is the phone's face; weight 600 and above is its
// bold face.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
#define DrawText DrawTextW
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
#define GetTextExtentPoint32 GetTextExtentPoint32W
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
#define GetTextMetrics GetTextMetricsW
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const int* lpDx);
#define ExtTextOut ExtTextOutW
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

namespace tessaro::gdi {

// A bitmap over 0x00RRGGBB pixels someone else owns (a window's surface). stride is in
// pixels. The memory must stay valid until the bitmap is deleted (DeleteObject); the
// bitmap never frees it. NULL for a bad size or pointer.
HBITMAP createBitmapOver(std::uint32_t* pixels, int width, int height, int stride);

// A DC that draws into `bitmap` (selected, and kept alive by the DC) through the clip
// rectangles given in bitmap coordinates. No rectangles means the whole bitmap; to draw
// nowhere pass one empty rectangle. Overlapping rectangles are fine (each pixel is
// drawn once). origin is where the
// DC's (0, 0) lies in the bitmap, for a child drawn into its parent's pixels. Text colour
// black, background white and OPAQUE, black pen, white brush, the system font, as a fresh
// window DC has. Free with DeleteDC.
HDC createSurfaceDC(HBITMAP bitmap, std::span<const RECT> clip = {}, POINT origin = {0, 0});
// Replaces the DC's clip rectangles (bitmap coordinates; empty: the whole bitmap).
BOOL setClipRects(HDC hdc, std::span<const RECT> clip);

// Direct access to a bitmap's pixels for tests, screenshots and the window system:
// the first pixel, the width, height and stride in pixels. False for a bad handle.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};
bool bitmapPixels(HBITMAP bitmap, PixelView* out);

// GDI objects alive now (DCs, bitmaps, brushes, pens, fonts; stock objects included), so
// tests can see that drawing code frees what it makes.
std::size_t liveObjects();

// The file that a font resolved to (empty for a bad handle), so tests can see that the
// phone's face was really found.
std::wstring fontFile(HFONT font);

}  // namespace tessaro::gdi
