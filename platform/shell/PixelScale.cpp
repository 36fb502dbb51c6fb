/*
 * Enlarges a rectangle of 32-bit pixels by a whole factor. For each source row one output line is
 * widened by the routine that suits the factor, then that line is copied down to fill the block's
 * height, so the widening is done once per source row.
 */
#include "platform/shell/PixelScale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaro::shell {
namespace {

// Twice, the usual desktop scale: four pixels become eight per step (the compiler does
// not vectorise the interleaving by itself at this build's level).
void widenRow2(const std::uint32_t* in, int n, std::uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        // Pixels a b c d become a a b b from the low half and c c d d from the high half.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    // Takes what the vector loop left, the last two of ten pixels for example, or the whole row
    // without SSE2.
    for (; x < n; ++x) out[2 * x] = out[2 * x + 1] = in[x];
}

// Other fixed factors unrolled; the rest are rare (a window at five times or more).
template <int K>
void widenRow(const std::uint32_t* in, int n, std::uint32_t* out) {
    for (int x = 0; x < n; ++x)
        for (int i = 0; i < K; ++i) out[x * K + i] = in[x];
}

void widenRowAny(const std::uint32_t* in, int n, int k, std::uint32_t* out) {
    for (int x = 0; x < n; ++x) std::fill(out + x * k, out + x * k + k, in[x]);
}

}  // namespace

void scaleUp(const tessaro::window::Surface& src, const RECT& r, int k, void* dst, int pitch) {
    const RECT c = tessaro::window::rectIntersect(r, RECT{0, 0, src.width(), src.height()});
    if (tessaro::window::rectEmpty(c) || k < 1) return;
    const int n = c.right - c.left;
    const std::size_t bytes = static_cast<std::size_t>(n) * k * sizeof(std::uint32_t);
    // dst belongs to the corner of r, not of the clipped c, so a clip at the left or top moves the
    // start: with r.left at -2 and k = 3 writing begins 2 * 3 * 4 = 24 bytes in.
    auto* base = static_cast<unsigned char*>(dst) + (static_cast<std::ptrdiff_t>(c.top - r.top) * k * pitch) +
                 static_cast<std::ptrdiff_t>(c.left - r.left) * k * 4;
    for (int y = c.top; y < c.bottom; ++y) {
        auto* first = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y - c.top) * k * pitch);
        const std::uint32_t* in = src.row(y) + c.left;
        switch (k) {
        case 1: std::memcpy(first, in, bytes); break;
        case 2: widenRow2(in, n, first); break;
        case 3: widenRow<3>(in, n, first); break;
        case 4: widenRow<4>(in, n, first); break;
        default: widenRowAny(in, n, k, first); break;
        }
        auto* line = reinterpret_cast<unsigned char*>(first);
        // Copies just the widened bytes, not the full pitch, so that pixels beside the rectangle
        // in the target stay as they were.
        for (int i = 1; i < k; ++i) std::memcpy(line + static_cast<std::ptrdiff_t>(i) * pitch, first, bytes);
    }
}

}  // namespace tessaro::shell
