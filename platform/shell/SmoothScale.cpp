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
    pairs_.resize(dstW);
    for (int x = 0; x < dstW; ++x) {
        const std::int32_t w = cols_.weight[x];
        pairs_[x] = static_cast<std::int32_t>((static_cast<std::uint32_t>(w) << 16) | static_cast<std::uint16_t>(kOne - w));
    }
    blended_.assign(static_cast<std::size_t>(srcW) * 4 + 8, 0);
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

void SmoothScaler::draw(const tessaro::window::Surface& src, const RECT& part, void* dst, int pitch) {
    if (src.width() != srcW_ || src.height() != srcH_) return;
    const int x0 = std::max<int>(part.left, 0), x1 = std::min<int>(part.right, dstW_);
    const int y0 = std::max<int>(part.top, 0), y1 = std::min<int>(part.bottom, dstH_);
    if (x0 >= x1 || y0 >= y1) return;
    // The screen's columns these picture columns blend.
    const int from = cols_.first[x0], to = cols_.second[x1 - 1] + 1;
    std::int16_t* v = blended_.data();
    const std::int32_t* pairs = pairs_.data();
    const int* firsts = cols_.first.data();
    const int* seconds = cols_.second.data();
    for (int y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(dst) +
                                                     static_cast<std::ptrdiff_t>(y - part.top) * pitch) -
                    part.left;
        // Down: the two screen rows blended, four channels a pixel.
        const auto* a = reinterpret_cast<const std::uint8_t*>(src.row(rows_.first[y]));
        const auto* b = reinterpret_cast<const std::uint8_t*>(src.row(rows_.second[y]));
        const std::int16_t wb = rows_.weight[y], wa = static_cast<std::int16_t>(kOne - wb);
        int i = from * 4;
        const int iEnd = to * 4;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i ma = _mm_set1_epi16(wa), mb = _mm_set1_epi16(wb);
        for (; i + 16 <= iEnd; i += 16) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), ma),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), mb));
            const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), ma),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), mb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i + 8), hi);
        }
#endif
        for (; i < iEnd; ++i) v[i] = static_cast<std::int16_t>(a[i] * wa + b[i] * wb);
        // Across: each picture pixel from its two blended columns.
        int x = x0;
#if defined(__SSE2__)
        const __m128i round = _mm_set1_epi32(1 << (2 * kShift - 1));
        auto one = [&](int c) {
            const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + firsts[c] * 4));
            const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + seconds[c] * 4));
            const __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(p, q), _mm_set1_epi32(pairs[c]));
            return _mm_srai_epi32(_mm_add_epi32(sum, round), 2 * kShift);
        };
        for (; x + 2 <= x1; x += 2) {
            const __m128i two = _mm_packs_epi32(one(x), one(x + 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(two, two));
        }
#endif
        for (; x < x1; ++x) {
            const std::int16_t* p = v + firsts[x] * 4;
            const std::int16_t* q = v + seconds[x] * 4;
            const int wq = cols_.weight[x], wp = kOne - wq;
            std::uint32_t px = 0;
            for (int c = 0; c < 4; ++c) {
                const int value = (p[c] * wp + q[c] * wq + (1 << (2 * kShift - 1))) >> (2 * kShift);
                px |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << (8 * c);
            }
            out[x] = px;
        }
    }
}

}  // namespace tessaro::shell
