// A memory DC with its own bitmap, and readers of its pixels, for the drawing tests.
#pragma once

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::gdi::test {

// Gives each drawing test its own memory DC with a bitmap selected into it and painted in one
// colour. Tests draw through dc() and then check the result with rgb, word or countNot, which read
// the words that bitmapPixels exposes instead of going through the DC. The bitmap that was
// selected before is kept for the whole lifetime, because the destructor has to put it back.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH b = CreateSolidBrush(fill);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }
    ~Canvas() {
        // Selected out first, so that the bitmap is no longer in use by the DC when it is deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // 0x00RRGGBB of a pixel (alpha dropped).
    std::uint32_t rgb(int x, int y) const {
        PixelView v;
        bitmapPixels(bitmap_, &v);
        return v.pixels[static_cast<std::size_t>(y) * v.stride + x] & 0x00FFFFFFu;
    }
    std::uint32_t word(int x, int y) const {
        PixelView v;
        bitmapPixels(bitmap_, &v);
        return v.pixels[static_cast<std::size_t>(y) * v.stride + x];
    }
    // Pixels in r that differ from `background`, and their bounding box.
    int countNot(std::uint32_t background, RECT r, RECT* box = nullptr) const {
        int n = 0;
        // Starts inside out, so the first differing pixel sets all four sides; if none differs,
        // *box stays that way. Right and bottom are exclusive.
        RECT b{r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (rgb(x, y) != background) {
                    ++n;
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        if (box) *box = b;
        return n;
    }
    RECT all() const { return RECT{0, 0, width_, height_}; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// A bitmap of the given 0xAARRGGBB words, row by row.
inline HBITMAP makeBitmap(int width, int height, const std::vector<std::uint32_t>& words) {
    return CreateBitmap(width, height, 1, 32, words.data());
}

// COLORREF keeps red in its low byte: RGB(10, 20, 30) is 0x1E140A and becomes 0x0A141E.
inline std::uint32_t rgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace tessaro::gdi::test
