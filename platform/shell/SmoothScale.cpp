#include "platform/shell/SmoothScale.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaro::shell {
namespace {

// Weights in 128ths: a vertical blend of two channels (at most 255 * 128) stays within a
// signed 16 bits, which is what the horizontal multiply-add takes.
constexpr int kShift = 7;
constexpr int kOne = 1 << kShift;

}  // namespace

void SmoothScaler::Axis::prepare(int src, int dst) {
    first.assign(dst, 0);
    second.assign(dst, 0);
    weight.assign(dst, 0);
    for (int i = 0; i < dst; ++i) {
        // The picture pixel's centre, in the screen's pixels, measured from the first centre.
        const double at = (i + 0.5) * src / dst - 0.5;
        int a = static_cast<int>(std::floor(at));
        int w = static_cast<int>(std::lround((at - a) * kOne));
        if (w == kOne) {
            ++a;
            w = 0;
        }
        if (a < 0) a = 0, w = 0;
        if (a >= src - 1) a = src - 1, w = 0;
        first[i] = a;
        second[i] = std::min(a + 1, src - 1);
        weight[i] = static_cast<std::int16_t>(w);
    }
}

void SmoothScaler::Axis::reach(int from, int to, int& begin, int& end) const {
    // Both lists only grow along the axis.
    begin = static_cast<int>(std::partition_point(second.begin(), second.end(), [&](int s) { return s < from; }) - second.begin());
    end = static_cast<int>(std::partition_point(first.begin(), first.end(), [&](int f) { return f < to; }) - first.begin());
}

bool SmoothScaler::prepare(int srcW, int srcH, int dstW, int dstH) {
    if (srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_) return false;
    srcW_ = srcW, srcH_ = srcH, dstW_ = dstW, dstH_ = dstH;
    cols_.prepare(srcW, dstW);
    rows_.prepare(srcH, dstH);
    left_.resize(dstW);
    weights_.resize(static_cast<std::size_t>(dstW) * 8);
    for (int x = 0; x < dstW; ++x) {
        int first = cols_.first[x], w = cols_.weight[x];
        // At the right edge the last pixel is all of the blend: the same as its left
        // neighbour's none of it.
        if (cols_.second[x] == first && first > 0) --first, w = kOne;
        left_[x] = first;
        for (int c = 0; c < 4; ++c) {
            weights_[static_cast<std::size_t>(x) * 8 + c] = static_cast<std::int16_t>(kOne - w);
            weights_[static_cast<std::size_t>(x) * 8 + 4 + c] = static_cast<std::int16_t>(w);
        }
    }
    for (Across& a : rowsAcross_) {
        a.row = -1;
        a.values.assign(static_cast<std::size_t>(dstW) * 4 + 8, 0);
    }
    return true;
}

RECT SmoothScaler::reach(const RECT& r) const {
    RECT out{};
    const int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    const int rr = std::min<int>(r.right, srcW_), b = std::min<int>(r.bottom, srcH_);
    if (l >= rr || t >= b) return out;
    int x0, x1, y0, y1;
    cols_.reach(l, rr, x0, x1);
    rows_.reach(t, b, y0, y1);
    return RECT{x0, y0, x1, y1};
}

// Across first: each screen row is blended into the picture's columns once, however many
// picture rows it serves, and the blend down between two such rows is plain arithmetic on
// whole registers.
void SmoothScaler::across(const std::uint32_t* in, int x0, int x1, std::int16_t* out) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(in);
    const int* left = left_.data();
    const std::int16_t* w = weights_.data();
    int x = x0;
    // A single-pixel-wide screen has no neighbour to read.
    if (srcW_ > 1) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; x + 2 <= x1; x += 2) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x] * 4));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x + 1] * 4));
            const __m128i ab = _mm_unpacklo_epi64(a, b);
            const __m128i ma = _mm_mullo_epi16(_mm_unpacklo_epi8(ab, zero), _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + x * 8)));
            const __m128i mb =
                _mm_mullo_epi16(_mm_unpackhi_epi8(ab, zero), _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + x * 8 + 8)));
            const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(ma, mb), _mm_unpackhi_epi64(ma, mb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), sum);
        }
#endif
        for (; x < x1; ++x) {
            const std::uint8_t* p = bytes + left[x] * 4;
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<std::int16_t>(p[c] * w[x * 8 + c] + p[4 + c] * w[x * 8 + 4 + c]);
        }
    } else {
        for (; x < x1; ++x)
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<std::int16_t>(bytes[c] * kOne);
    }
}

SmoothScaler::Across& SmoothScaler::acrossOf(const tessaro::window::Surface& src, int row, int x0, int x1, int keep) {
    for (Across& a : rowsAcross_)
        if (a.row == row) return a;
    Across& a = rowsAcross_[0].row == keep ? rowsAcross_[1] : rowsAcross_[0];
    a.row = row;
    across(src.row(row), x0, x1, a.values.data());
    return a;
}

void SmoothScaler::draw(const tessaro::window::Surface& src, const RECT& part, void* dst, int pitch) {
    if (src.width() != srcW_ || src.height() != srcH_) return;
    const int x0 = std::max<int>(part.left, 0), x1 = std::min<int>(part.right, dstW_);
    const int y0 = std::max<int>(part.top, 0), y1 = std::min<int>(part.bottom, dstH_);
    if (x0 >= x1 || y0 >= y1) return;
    // Rows blended across in an earlier draw may cover other columns.
    for (Across& a : rowsAcross_) a.row = -1;
    for (int y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(dst) +
                                                     static_cast<std::ptrdiff_t>(y - part.top) * pitch) -
                    part.left;
        const std::int16_t* a = acrossOf(src, rows_.first[y], x0, x1, -1).values.data();
        const std::int16_t* b = acrossOf(src, rows_.second[y], x0, x1, rows_.first[y]).values.data();
        // Down: a + (b - a) * w, the product's top half taken at half the weight, so that a
        // weight below kOne still fits a signed 16 bits.
        const int w = rows_.weight[y] << (15 - kShift);
        int i = x0 * 4;
        const int iEnd = x1 * 4;
#if defined(__SSE2__)
        const __m128i mw = _mm_set1_epi16(static_cast<std::int16_t>(w));
        const __m128i round = _mm_set1_epi16(1 << (kShift - 1));
        auto down = [&](int at) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
            const __m128i t = _mm_mulhi_epi16(_mm_sub_epi16(vb, va), mw);
            const __m128i v = _mm_add_epi16(_mm_add_epi16(va, round), _mm_add_epi16(t, t));
            return _mm_srai_epi16(v, kShift);
        };
        for (; i + 16 <= iEnd; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<std::uint8_t*>(out) + i),
                             _mm_packus_epi16(down(i), down(i + 8)));
#endif
        auto* bytes = reinterpret_cast<std::uint8_t*>(out);
        for (; i < iEnd; ++i) {
            const int t = ((b[i] - a[i]) * w) >> 16;
            bytes[i] = static_cast<std::uint8_t>(std::clamp((a[i] + (1 << (kShift - 1)) + 2 * t) >> kShift, 0, 255));
        }
    }
}

}  // namespace tessaro::shell
