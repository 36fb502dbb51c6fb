// Inside the drawing layer: clipping a destination rectangle to a DC's bitmap and clip
// rectangles, and the per-pixel arithmetic the blits and text share.
#pragma once

#include "platform/gdi/Objects.h"

#include <cstdint>

namespace tessaro::gdi {

// Calls piece(RECT) for every part of r (bitmap coordinates) that lies inside the DC's
// bitmap and its clip rectangles (which never overlap, see disjointRects).
template <typename F>
void forEachPiece(const DcState& s, RECT r, F&& piece) {
    if (!s.bitmap) return;
    RECT bounds{0, 0, s.bitmap->width, s.bitmap->height};
    if (!IntersectRect(&r, &r, &bounds)) return;
    if (!s.clip) {
        piece(r);
        return;
    }
    for (const auto& c : *s.clip) {
        RECT i;
        if (IntersectRect(&i, &r, &c)) piece(i);
    }
}

inline bool insideClip(const DcState& s, int x, int y) {
    if (!s.bitmap || x < 0 || y < 0 || x >= s.bitmap->width || y >= s.bitmap->height) return false;
    if (!s.clip) return true;
    for (const auto& c : *s.clip)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    return false;
}

// The same area as the given rectangles, as rectangles that do not overlap, so that a
// blend through a clip list touches each pixel once.
std::vector<RECT> disjointRects(std::span<const RECT> rects);

inline std::uint32_t pixelOf(COLORREF c, std::uint32_t alphaBits) {
    return alphaBits | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

inline COLORREF colourOf(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// round(x / 255) for 0 <= x <= 255 * 255.
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source-over of a premultiplied pixel: d = s + d * (255 - sa) / 255, channel by channel.
inline std::uint32_t overPremultiplied(std::uint32_t s, std::uint32_t d) {
    std::uint32_t inv = 255 - (s >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t v = ((s >> shift) & 0xFF) + div255(((d >> shift) & 0xFF) * inv);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// d = (c * a + d * (255 - a)) / 255 for the three colour channels; the alpha byte becomes
// alphaBits (opaque drawing).
inline std::uint32_t mixColour(std::uint32_t c, std::uint32_t d, std::uint32_t a, std::uint32_t alphaBits) {
    std::uint32_t inv = 255 - a;
    std::uint32_t r = div255(((c >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * inv);
    std::uint32_t g = div255(((c >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * inv);
    std::uint32_t b = div255((c & 0xFF) * a + (d & 0xFF) * inv);
    return alphaBits | (r << 16) | (g << 8) | b;
}

}  // namespace tessaro::gdi
