// Text drawing: DrawTextW, ExtTextOutW and the extent and metric queries. Glyph coverage
// is blended in the text colour; an OPAQUE background fills each line's cell first.
#include "platform/gdi/CoverageRow.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace tessaro::gdi {
namespace {

// The stock font is never deleted; a selected one is kept by the DC.
const Font* currentFont(const DcState& s) {
    if (s.font) return s.font.get();
    return find<Font>(stockObject(SYSTEM_FONT)).get();
}

// Caller holds face.lock().
int measure(FontFace& face, std::wstring_view text) {
    // Sums the same advances that drawLine moves its pen by, so the width matches what gets drawn.
    int w = 0;
    for (wchar_t c : text) w += face.glyph(c).advance;
    return w;
}

// Halves rounding down, where plain division rounds toward zero: -3 gives -(4 / 2) = -2, not -1.
// Centred text thus keeps its offset when its box moves across zero.
int floorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The clip pieces text may draw in: the box (unless unclipped) within the DC's clip.
void textPieces(const DcState& s, const RECT* box, std::vector<RECT>& pieces) {
    pieces.clear();
    // Without a box the area reaches 2^20 pixels each way, which leaves the limits to the DC's
    // clip. The box is in DC coordinates, the pieces in bitmap coordinates.
    RECT area = box ? *box : RECT{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
    OffsetRect(&area, s.origin.x, s.origin.y);
    forEachPiece(s, area, [&](const RECT& p) { pieces.push_back(p); });
}

void fillPieces(const DcState& s, const std::vector<RECT>& pieces, RECT r, std::uint32_t pixel) {
    // The pieces already include the origin, so only r is shifted.
    OffsetRect(&r, s.origin.x, s.origin.y);
    for (const auto& p : pieces) {
        RECT i;
        if (!IntersectRect(&i, &p, &r)) continue;
        for (int y = i.top; y < i.bottom; ++y) std::fill(s.bitmap->row(y) + i.left, s.bitmap->row(y) + i.right, pixel);
    }
}

// Draws one line with its top-left at (x, y) in DC coordinates. Caller holds face.lock().
void drawLine(const DcState& s, FontFace& face, const std::vector<RECT>& pieces, int x, int y, const TextLine& line) {
    const Bitmap& bmp = *s.bitmap;
    std::uint32_t colour = pixelOf(s.textColour, bmp.alphaBits);
    if (s.bkMode == OPAQUE)
        fillPieces(s, pieces, RECT{x, y, x + measure(face, line.text), y + face.cellHeight()},
                   pixelOf(s.bkColour, bmp.alphaBits));
    int baseline = y + face.ascent() + s.origin.y;
    int pen = x + s.origin.x;
    for (std::size_t k = 0; k < line.text.size(); ++k) {
        const Glyph& g = face.glyph(line.text[k]);
        // Glyph::top counts upwards, so it is subtracted: baseline 20, top 9 and height 11 cover
        // rows 11 to 21.
        RECT gr{pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.height};
        for (const auto& p : pieces) {
            RECT i;
            if (!IntersectRect(&i, &p, &gr)) continue;
            // Skips the coverage this piece cuts off: at width 8, losing 2 rows and 3 columns
            // starts at byte 2 * 8 + 3 = 19.
            const std::uint8_t* cov =
                g.coverage.data() + static_cast<std::size_t>(i.top - gr.top) * g.width + (i.left - gr.left);
            coverRows(bmp.row(i.top) + i.left, bmp.stride, cov, g.width, i.right - i.left, i.bottom - i.top, colour,
                      bmp.alphaBits);
        }
        // The underline is one row at baseline + 1, as wide as the character's advance. The origin
        // is taken off here because fillPieces adds it again.
        if (static_cast<int>(k) == line.underline)
            fillPieces(s, pieces, RECT{pen - s.origin.x, baseline + 1 - s.origin.y, pen - s.origin.x + g.advance,
                                       baseline + 2 - s.origin.y},
                       colour);
        pen += g.advance;
    }
}

}  // namespace
}  // namespace tessaro::gdi

using namespace tessaro::gdi;

// Lays the text out, then either measures it (DT_CALCRECT) or draws it line by line. Returns the
// distance from the top of the box to the bottom of the text, or 0 when an argument or the font is
// missing.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    auto dc = findDc(hdc);
    if (!dc || !lpchText || !lprc) return 0;
    const auto& s = dc->state;
    auto font = currentFont(s);
    if (!font || !font->face) return 0;
    FontFace& face = *font->face;
    std::wstring_view text(lpchText, cchText < 0 ? std::wcslen(lpchText) : static_cast<std::size_t>(cchText));

    // The layout callback, measure and drawLine all read glyphs, so the lock spans the rest of the
    // call.
    std::lock_guard g(face.lock());
    int boxWidth = lprc->right - lprc->left;
    auto lines = layoutText(text, format, boxWidth, [&](std::wstring_view t) { return measure(face, t); });
    int cell = face.cellHeight();
    int total = cell * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, measure(face, l.text));
        // Wrapped text keeps the given width unless a line exceeds it: in a box of 100, a widest
        // line of 80 leaves right alone, while 120 moves it to left + 120.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || widest > boxWidth)
            lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + total;
        return total;
    }

    int y = lprc->top;
    // With top 10, bottom 30 and a 16-pixel cell, DT_VCENTER gives (40 - 16) / 2 = 12 and
    // DT_BOTTOM gives 14.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = floorHalf(lprc->top + lprc->bottom - cell);
        else if (format & DT_BOTTOM)
            y = lprc->bottom - cell;
    }
    if (!s.bitmap) return y - lprc->top + total;
    // Kept from call to call: a paint draws a dozen or more texts.
    thread_local std::vector<RECT> pieces;
    textPieces(s, (format & DT_NOCLIP) ? nullptr : lprc, pieces);
    if (!pieces.empty()) {
        int lineTop = y;
        for (const auto& line : lines) {
            int w = measure(face, line.text);
            int x = lprc->left;
            if (format & DT_CENTER)
                x = floorHalf(lprc->left + lprc->right - w);
            else if (format & DT_RIGHT)
                x = lprc->right - w;
            drawLine(s, face, pieces, x, lineTop, line);
            lineTop += cell;
        }
    }
    return y - lprc->top + total;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const int*) {
    auto dc = findDc(hdc);
    if (!dc) return FALSE;
    const auto& s = dc->state;
    // This fill ignores the background mode and happens even when there is no string to draw.
    if ((options & ETO_OPAQUE) && lprect && s.bitmap) {
        thread_local std::vector<RECT> all;  // kept from call to call, as the lines' pieces are
        textPieces(s, lprect, all);
        fillPieces(s, all, *lprect, pixelOf(s.bkColour, s.bitmap->alphaBits));
    }
    if (!lpString || c == 0) return TRUE;
    auto font = currentFont(s);
    if (!font || !font->face || !s.bitmap) return FALSE;
    FontFace& face = *font->face;
    std::lock_guard g(face.lock());
    thread_local std::vector<RECT> pieces;
    textPieces(s, (options & ETO_CLIPPED) ? lprect : nullptr, pieces);
    thread_local TextLine line;
    line.text.assign(lpString, c);
    drawLine(s, face, pieces, x, y, line);
    return TRUE;
}

// Measures the string as one line and needs no bitmap. A null string with a count of 0 gives width
// 0 and the full cell height.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
    auto dc = findDc(hdc);
    if (!dc || !psizl || (!lpString && c > 0) || c < 0) return FALSE;
    auto font = currentFont(dc->state);
    if (!font || !font->face) return FALSE;
    FontFace& face = *font->face;
    std::lock_guard g(face.lock());
    psizl->cx = measure(face, std::wstring_view(lpString ? lpString : L"", static_cast<std::size_t>(c)));
    psizl->cy = face.cellHeight();
    return TRUE;
}
