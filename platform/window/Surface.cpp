/*
 * Holds pixels row after row with no padding and does the clipping for them. Rectangles are
 * half-open: right and bottom lie just outside. Filling and copying clip through rectIntersect
 * before they touch a row, because row() checks nothing, and resizing copies the old surface into
 * a new one.
 */
#include "platform/window/Surface.h"

#include <algorithm>
#include <cstring>

namespace tessaro::window {

// Members are initialised in declaration order, so pixels_ is sized from the clamped width_ and
// height_; a negative size gives an empty buffer.
Surface::Surface(int width, int height, std::uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

void Surface::resize(int width, int height, std::uint32_t fill) {
    Surface next(width, height, fill);
    next.copyFrom(*this, RECT{0, 0, width_, height_}, 0, 0);
    *this = std::move(next);
}

void Surface::fill(const RECT& r, std::uint32_t colour) {
    RECT c = rectIntersect(r, RECT{0, 0, width_, height_});
    for (int y = c.top; y < c.bottom; ++y) std::fill(row(y) + c.left, row(y) + c.right, colour);
}

void Surface::copyFrom(const Surface& src, const RECT& r, int dx, int dy) {
    RECT s = rectIntersect(r, RECT{0, 0, src.width_, src.height_});
    if (rectEmpty(s)) return;
    // Shift to the destination and clip there, then shift the clip back to the source.
    RECT d{s.left - r.left + dx, s.top - r.top + dy, s.right - r.left + dx, s.bottom - r.top + dy};
    RECT dc = rectIntersect(d, RECT{0, 0, width_, height_});
    if (rectEmpty(dc)) return;
    // With r from -2 to 4 and dx = -3, s starts at 0, d at -1 and dc at 0, so sx is 1: source
    // column 1 lands in column 0.
    int sx = s.left + (dc.left - d.left);
    int sy = s.top + (dc.top - d.top);
    std::size_t bytes = static_cast<std::size_t>(dc.right - dc.left) * sizeof(std::uint32_t);
    for (int y = 0; y < dc.bottom - dc.top; ++y)
        std::memmove(row(dc.top + y) + dc.left, src.row(sy + y) + sx, bytes);
}

std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return row(y)[x];
}

bool rectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT rectIntersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rectEmpty(r)) return RECT{0, 0, 0, 0};
    return r;
}

RECT rectUnion(const RECT& a, const RECT& b) {
    // An empty side is skipped, or {0,0,0,0} would stretch the union to the origin.
    if (rectEmpty(a)) return b;
    if (rectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool rectContains(const RECT& outer, const RECT& inner) {
    // Emptiness is not considered: {0,0,0,0} does not count as inside {10,10,20,20}.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool rectHas(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace tessaro::window
