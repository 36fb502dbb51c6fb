// The vector coverage kernels against the plain loop: every width from an empty row past
// two whole groups, coverage that mixes 0, 255 and the values whose rounding is closest,
// both alpha formats, several rows at a stride; pixels past a row's end and the coverage
// bytes past it (set to non-zero on purpose) must leave the destination as it was.
#include "platform/gdi/CoverageRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace tessaro::gdi;

namespace {

constexpr int kRows = 3;
constexpr int kStride = 40;  // pixels per destination row, more than the widest row

struct Case {
    std::vector<std::uint8_t> cov;  // kRows rows of n bytes, then slack
    std::vector<std::uint32_t> dst;
};

Case makeCase(int n, std::mt19937& rng) {
    static const std::uint8_t kEdges[] = {0, 0, 255, 255, 1, 2, 127, 128, 129, 254};
    Case c;
    c.cov.resize(static_cast<std::size_t>(n) * kRows + kCoverageSlack);
    for (auto& a : c.cov) a = rng() % 2 ? kEdges[rng() % std::size(kEdges)] : static_cast<std::uint8_t>(rng());
    for (std::size_t k = static_cast<std::size_t>(n) * kRows; k < c.cov.size(); ++k) c.cov[k] = 200;
    c.dst.resize(static_cast<std::size_t>(kStride) * kRows);
    for (auto& p : c.dst) p = static_cast<std::uint32_t>(rng());
    return c;
}

TEST(CoverageRow, VectorKernelsMatchThePlainLoop) {
    std::mt19937 rng(7);
    bool avx2Ran = false;
    for (std::uint32_t alphaBits : {0xFF000000u, 0u}) {
        for (std::uint32_t rgb : {0x00FFFFFFu, 0x00000000u, 0x0012A0FEu}) {
            const std::uint32_t colour = rgb | alphaBits;
            for (int n = 0; n <= 19; ++n) {
                for (int round = 0; round < 8; ++round) {
                    Case c = makeCase(n, rng);
                    std::vector<std::uint32_t> want = c.dst, sse = c.dst, avx = c.dst;
                    coverRowsScalar(want.data(), kStride, c.cov.data(), n, n, kRows, colour, alphaBits);
                    coverRowsSse2(sse.data(), kStride, c.cov.data(), n, n, kRows, colour, alphaBits);
                    EXPECT_EQ(sse, want) << "SSE2, width " << n;
                    if (coverRowsAvx2(avx.data(), kStride, c.cov.data(), n, n, kRows, colour, alphaBits)) {
                        avx2Ran = true;
                        EXPECT_EQ(avx, want) << "AVX2, width " << n;
                    }
                    std::vector<std::uint32_t> any = c.dst;
                    coverRows(any.data(), kStride, c.cov.data(), n, n, kRows, colour, alphaBits);
                    EXPECT_EQ(any, want) << "chosen kernel, width " << n;
                    // Beyond each row's n pixels nothing changed.
                    for (int y = 0; y < kRows; ++y)
                        for (int x = n; x < kStride; ++x)
                            ASSERT_EQ(want[static_cast<std::size_t>(y) * kStride + x],
                                      c.dst[static_cast<std::size_t>(y) * kStride + x]);
                }
            }
        }
    }
    if (!avx2Ran) GTEST_LOG_(INFO) << "no AVX2 on this processor: only the SSE2 kernel was compared";
}

TEST(CoverageRow, ThePlainLoopIsTheBlendOfTheColour) {
    // Coverage 0 keeps, 255 sets, 128 of white over black is 128 (round(255 * 128 / 255)).
    std::uint32_t d[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    const std::uint8_t cov[3 + kCoverageSlack] = {0, 255, 128};
    coverRowsScalar(d, 3, cov, 3, 3, 1, 0xFFFFFFFFu, 0xFF000000u);
    EXPECT_EQ(d[0], 0xFF000000u);
    EXPECT_EQ(d[1], 0xFFFFFFFFu);
    EXPECT_EQ(d[2], 0xFF808080u);
}

}  // namespace
