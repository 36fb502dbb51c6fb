// Fills, lines and single pixels.
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstdlib>

namespace tessaro::gdi {
namespace {

// Fills rectangles and draws one-pixel lines and single pixels into the bitmap of a DC. The public
// calls resolve the handle, turn a COLORREF into a pixel word and pass DC coordinates on; the
// origin is added once, just before clipping. Rectangles and horizontal lines are cut into clip
// pieces and filled row by row, while other lines test the clip at each pixel. MoveToEx and LineTo
// share the DC's current position, which Polyline neither reads nor moves. Callers of fillArea
// must have checked that a bitmap is selected.
void fillArea(const DcState& s, RECT r, std::uint32_t pixel) {
    OffsetRect(&r, s.origin.x, s.origin.y);
    forEachPiece(s, r, [&](const RECT& p) {
        const Bitmap& b = *s.bitmap;
        // One run over the memory is right only when the stride equals the width; otherwise it
        // would write into the gaps between rows and miss the last ones.
        if (p.left == 0 && p.top == 0 && p.right == b.width && p.bottom == b.height && b.stride == b.width) {
            // The whole of a bitmap (a new one need not be cleared first).
            std::fill_n(b.dataForOverwrite(), static_cast<std::size_t>(b.width) * b.height, pixel);
            return;
        }
        for (int y = p.top; y < p.bottom; ++y) std::fill(s.bitmap->row(y) + p.left, s.bitmap->row(y) + p.right, pixel);
    });
}

// The pixels from (x0, y0) towards (x1, y1), the end point excluded (Bresenham).
void drawLine(const DcState& s, int x0, int y0, int x1, int y1) {
    if (!s.pen || s.pen->hollow || !s.bitmap) return;
    std::uint32_t pixel = pixelOf(s.pen->colour, s.bitmap->alphaBits);
    x0 += s.origin.x;
    x1 += s.origin.x;
    y0 += s.origin.y;
    y1 += s.origin.y;
    // The end point stays out in both directions: from x 2 to 6 fills 2 to 5, and from 6 to 2
    // fills 3 to 6, hence the + 1 on both edges.
    if (y0 == y1) {  // the separators of the lists: one row
        RECT r = x1 < x0 ? RECT{x1 + 1, y0, x0 + 1, y0 + 1} : RECT{x0, y0, x1, y0 + 1};
        forEachPiece(s, r, [&](const RECT& p) { std::fill(s.bitmap->row(p.top) + p.left, s.bitmap->row(p.top) + p.right, pixel); });
        return;
    }
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        if (insideClip(s, x0, y0)) s.bitmap->row(y0)[x0] = pixel;
        // Both tests use the error from before either step, so one pass may move diagonally. From
        // (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0) and (2, 1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace
}  // namespace tessaro::gdi

using namespace tessaro::gdi;

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    auto dc = findDc(hdc);
    auto brush = find<Brush>(hbr);
    if (!dc || !lprc || !brush) return 0;
    if (!brush->hollow && dc->state.bitmap)
        fillArea(dc->state, *lprc, pixelOf(brush->colour, dc->state.bitmap->alphaBits));
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = findDc(hdc);
    if (!dc || !dc->state.bitmap) return FALSE;
    const auto& s = dc->state;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    bool outline = s.pen && !s.pen->hollow;
    RECT inner{left, top, right, bottom};
    // The outline takes the outermost pixels: for 0, 0, 10, 8 the brush fills 1, 1, 9, 7.
    if (outline) InflateRect(&inner, -1, -1);
    if (s.brush && !s.brush->hollow) fillArea(s, inner, pixelOf(s.brush->colour, s.bitmap->alphaBits));
    if (outline) {
        std::uint32_t pixel = pixelOf(s.pen->colour, s.bitmap->alphaBits);
        fillArea(s, RECT{left, top, right, top + 1}, pixel);
        fillArea(s, RECT{left, bottom - 1, right, bottom}, pixel);
        fillArea(s, RECT{left, top, left + 1, bottom}, pixel);
        fillArea(s, RECT{right - 1, top, right, bottom}, pixel);
    }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt) {
    auto dc = findDc(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = findDc(hdc);
    if (!dc) return FALSE;
    drawLine(dc->state, dc->state.position.x, dc->state.position.y, x, y);
    // The position moves even if nothing was drawn, and the next line starts with the end point
    // this one left out.
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    auto dc = findDc(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    for (int i = 1; i < cpt; ++i) drawLine(dc->state, apt[i - 1].x, apt[i - 1].y, apt[i].x, apt[i].y);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = findDc(hdc);
    if (!dc || !dc->state.bitmap) return CLR_INVALID;
    const auto& s = dc->state;
    x += s.origin.x;
    y += s.origin.y;
    if (!insideClip(s, x, y)) return CLR_INVALID;
    s.bitmap->row(y)[x] = pixelOf(color, s.bitmap->alphaBits);
    // With the top byte cleared, the result cannot equal CLR_INVALID.
    return color & 0x00FFFFFFu;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = findDc(hdc);
    if (!dc || !dc->state.bitmap) return CLR_INVALID;
    const auto& s = dc->state;
    x += s.origin.x;
    y += s.origin.y;
    if (!insideClip(s, x, y)) return CLR_INVALID;
    return colourOf(s.bitmap->row(y)[x]);
}
