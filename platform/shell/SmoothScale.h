// The screen enlarged or reduced by a scale between whole numbers for the desktop window:
// bilinear, sampled at pixel centres as SDL's own linear stretch does, so the picture keeps
// the look it had when SDL drew it. The weights of each column and row are worked out once
// per size, and any rectangle of the picture can be drawn on its own with exactly the
// pixels a whole frame gives there, so a frame redraws only what a change reaches (each
// picture pixel blends up to two screen pixels either way: the change's one-pixel margin).
#pragma once

#include "platform/window/Surface.h"

#include <cstdint>
#include <vector>

namespace tessaro::shell {

class SmoothScaler {
public:
    // For a screen of srcW x srcH drawn at dstW x dstH; false when it already was.
    bool prepare(int srcW, int srcH, int dstW, int dstH);
    // The picture's pixels that the screen's rectangle r reaches (picture coordinates).
    RECT reach(const RECT& r) const;
    // Draws the picture's rectangle part (within the picture) from src, its top-left pixel at
    // dst (rows pitch bytes apart).
    void draw(const tessaro::window::Surface& src, const RECT& part, void* dst, int pitch);

private:
    // One axis: the two screen pixels each picture pixel blends and the second one's share
    // (of kOne).
    struct Axis {
        std::vector<int> first, second;
        std::vector<std::int16_t> weight;
        void prepare(int src, int dst);
        // The picture's span [begin, end) that the screen's span [from, to) reaches.
        void reach(int from, int to, int& begin, int& end) const;
    };
    // One screen row blended across into the picture's columns, four channels a pixel.
    struct Across {
        int row = -1;
        std::vector<std::int16_t> values;
    };
    void across(const std::uint32_t* in, int x0, int x1, std::int16_t* out) const;
    Across& acrossOf(const tessaro::window::Surface& src, int row, int x0, int x1, int keep);

    int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
    Axis cols_, rows_;
    // Per column: the first of the two screen pixels it blends, always next to each other
    // (so both are read at once), and the two weights four times each, as the blend takes them.
    std::vector<int> left_;
    std::vector<std::int16_t> weights_;
    Across rowsAcross_[2];
};

}  // namespace tessaro::shell
