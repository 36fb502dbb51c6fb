// A 32-bit pixel buffer (0x00RRGGBB words, top row first) that a window paints into and
// the shell composes the screen from.
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <vector>

namespace tessaro::window {

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, std::uint32_t fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    bool empty() const { return pixels_.empty(); }

    // Keeps the overlapping top-left part, fills the rest.
    void resize(int width, int height, std::uint32_t fill = 0);
    void fill(const RECT& r, std::uint32_t colour);
    // Copies src's rectangle r (in src coordinates) to (dx, dy), clipped to both.
    void copyFrom(const Surface& src, const RECT& r, int dx, int dy);
    std::uint32_t pixel(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Rectangle helpers shared by the window system and the shell.
bool rectEmpty(const RECT& r);
RECT rectIntersect(const RECT& a, const RECT& b);
RECT rectUnion(const RECT& a, const RECT& b);
bool rectContains(const RECT& outer, const RECT& inner);
bool rectHas(const RECT& r, int x, int y);

}  // namespace tessaro::window
