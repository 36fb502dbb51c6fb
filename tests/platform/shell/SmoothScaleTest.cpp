// The smoothed picture between whole-number scales: bilinear at pixel centres, and any part
// drawn after a change gives exactly the pixels of the whole picture drawn again.
#include "platform/shell/SmoothScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using namespace tessaro::shell;
using tessaro::window::Surface;

namespace {

Surface drawn(SmoothScaler& s, const Surface& src, int w, int h) {
    Surface out(w, h);
    s.draw(src, RECT{0, 0, w, h}, out.row(0), w * 4);
    return out;
}

// The same filter worked out in doubles, channel by channel.
double reference(const Surface& src, int dstW, int dstH, int x, int y, int channel) {
    auto axis = [](int i, int n, int m, int& a, int& b, double& f) {
        const double at = std::clamp((i + 0.5) * n / m - 0.5, 0.0, n - 1.0);
        a = static_cast<int>(std::floor(at));
        b = std::min(a + 1, n - 1);
        f = at - a;
    };
    int x0, x1, y0, y1;
    double fx, fy;
    axis(x, src.width(), dstW, x0, x1, fx);
    axis(y, src.height(), dstH, y0, y1, fy);
    auto c = [&](int px, int py) { return static_cast<double>((src.pixel(px, py) >> (8 * channel)) & 0xFF); };
    return (c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) + (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy;
}

TEST(SmoothScale, PartsAfterChangesEqualTheWholePictureWhichIsBilinear) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    // 1.75 either way round, a window a person dragged to an odd size, one smaller than the
    // phone, and a picture stretched more one way than the other.
    const Case cases[] = {{240, 400, 420, 700}, {400, 240, 700, 420}, {240, 400, 317, 529}, {240, 400, 151, 251},
                          {37, 23, 80, 31}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " at " + std::to_string(c.dstW) + "x" +
                     std::to_string(c.dstH));
        Surface src(c.srcW, c.srcH);
        for (int y = 0; y < c.srcH; ++y)
            for (int x = 0; x < c.srcW; ++x) src.row(y)[x] = random() & 0xFFFFFF;
        SmoothScaler scaler;
        ASSERT_TRUE(scaler.prepare(c.srcW, c.srcH, c.dstW, c.dstH));
        EXPECT_FALSE(scaler.prepare(c.srcW, c.srcH, c.dstW, c.dstH)) << "the same size is kept";
        Surface shown = drawn(scaler, src, c.dstW, c.dstH);
        double worst = 0;
        for (int y = 0; y < c.dstH; ++y)
            for (int x = 0; x < c.dstW; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    worst = std::max(worst, std::abs(((shown.pixel(x, y) >> (8 * ch)) & 0xFF) -
                                                     reference(src, c.dstW, c.dstH, x, y, ch)));
        EXPECT_LE(worst, 2.0) << "off a bilinear blend by more than weights in 128ths give";

        // Rectangles changed, each drawn only where it reaches, among them single pixels at
        // the edges and corners.
        for (int round = 0; round < 40; ++round) {
            RECT r;
            if (round < 4) {
                const int x = round % 2 ? c.srcW - 1 : 0, y = round / 2 ? c.srcH - 1 : 0;
                r = RECT{x, y, x + 1, y + 1};
            } else {
                const int l = static_cast<int>(random() % c.srcW), t = static_cast<int>(random() % c.srcH);
                r = RECT{l, t, l + 1 + static_cast<int>(random() % (c.srcW - l)), t + 1 + static_cast<int>(random() % 9)};
                r.bottom = std::min<int>(r.bottom, c.srcH);
            }
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) src.row(y)[x] = random() & 0xFFFFFF;
            const RECT part = scaler.reach(r);
            ASSERT_FALSE(tessaro::window::rectEmpty(part));
            scaler.draw(src, part, shown.row(part.top) + part.left, c.dstW * 4);
            const Surface whole = drawn(scaler, src, c.dstW, c.dstH);
            for (int y = 0; y < c.dstH; ++y)
                for (int x = 0; x < c.dstW; ++x)
                    if (shown.pixel(x, y) != whole.pixel(x, y)) {
                        ADD_FAILURE() << "round " << round << ": changed " << r.left << "," << r.top << "-" << r.right << ","
                                      << r.bottom << ", drawn " << part.left << "," << part.top << "-" << part.right << ","
                                      << part.bottom << "; differs at " << x << "," << y;
                        return;
                    }
        }
    }
}

}  // namespace
