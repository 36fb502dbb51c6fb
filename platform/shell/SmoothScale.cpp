#include "platform/shell/SmoothScale.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tessaro::shell {
namespace {

// Weights in 128ths: a vertical blend of two channels (at most 255 * 128) stays within a
// signed 16 bits, which is what the horizontal multiply-add takes.
constexpr int kShift = 7;
constexpr int kOne = 1 << kShift;

// Down, channels [i, end) of two rows blended across: a + (b - a) * weight, the product's
// top half taken at half the weight, so that a weight below kOne still fits a signed 16
// bits. Every way of doing it here gives the same bytes.
void downTail(const std::int16_t* a, const std::int16_t* b, int w, std::uint8_t* out, int i, int end) {
    for (; i < end; ++i) {
        const int t = ((b[i] - a[i]) * w) >> 16;
        out[i] = static_cast<std::uint8_t>(std::clamp((a[i] + (1 << (kShift - 1)) + 2 * t) >> kShift, 0, 255));
    }
}

#if defined(__SSE2__)
void downSse2(const std::int16_t* a, const std::int16_t* b, int w, std::uint8_t* out, int i, int end) {
    const __m128i mw = _mm_set1_epi16(static_cast<std::int16_t>(w));
    const __m128i round = _mm_set1_epi16(1 << (kShift - 1));
    auto down = [&](int at) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        const __m128i t = _mm_mulhi_epi16(_mm_sub_epi16(vb, va), mw);
        return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(va, round), _mm_add_epi16(t, t)), kShift);
    };
    for (; i + 16 <= end; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(down(i), down(i + 8)));
    downTail(a, b, w, out, i, end);
}

// Twice as wide where the processor has it: most of a smoothed frame is this blend.
__attribute__((target("avx2"))) void downAvx2(const std::int16_t* a, const std::int16_t* b, int w, std::uint8_t* out,
                                              int i, int end) {
    const __m256i mw = _mm256_set1_epi16(static_cast<std::int16_t>(w));
    const __m256i round = _mm256_set1_epi16(1 << (kShift - 1));
    for (; i + 32 <= end; i += 32) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 16));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 16));
        const __m256i t0 = _mm256_mulhi_epi16(_mm256_sub_epi16(b0, a0), mw);
        const __m256i t1 = _mm256_mulhi_epi16(_mm256_sub_epi16(b1, a1), mw);
        const __m256i v0 = _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(a0, round), _mm256_add_epi16(t0, t0)), kShift);
        const __m256i v1 = _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(a1, round), _mm256_add_epi16(t1, t1)), kShift);
        // The pack works within each half: the halves are put back in order.
        const __m256i packed = _mm256_packus_epi16(v0, v1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    // The rest of the frame runs on the narrower registers, which would otherwise wait on
    // the wide ones' upper halves.
    _mm256_zeroupper();
    downSse2(a, b, w, out, i, end);
}

// Across, four picture pixels a step: each reads its two screen pixels at once, and the
// two weights (four times each, kept per column) multiply them.
__attribute__((target("avx2"))) int acrossAvx2(const std::uint8_t* bytes, const int* left, const std::int16_t* w,
                                               int x, int end, std::int16_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 4 <= end; x += 4) {
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x] * 4));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x + 1] * 4));
        const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x + 2] * 4));
        const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + left[x + 3] * 4));
        // Lanes: x and x + 1 below, x + 2 and x + 3 above.
        const __m256i px = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(p0, p1)),
                                                   _mm_unpacklo_epi64(p2, p3), 1);
        const __m256i wa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + x * 8));
        const __m256i wb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + x * 8 + 16));
        const __m256i ma = _mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), _mm256_permute2x128_si256(wa, wb, 0x20));
        const __m256i mb = _mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), _mm256_permute2x128_si256(wa, wb, 0x31));
        const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(ma, mb), _mm256_unpackhi_epi64(ma, mb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), sum);
    }
    _mm256_zeroupper();
    return x;
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

void blendDown(const std::int16_t* a, const std::int16_t* b, int weight, std::uint8_t* out, int i, int end) {
    const int w = weight << (15 - kShift);
#if defined(__SSE2__)
    if (haveAvx2()) downAvx2(a, b, w, out, i, end);
    else downSse2(a, b, w, out, i, end);
#else
    downTail(a, b, w, out, i, end);
#endif
}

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
        if (haveAvx2()) x = acrossAvx2(bytes, left, w, x, x1, out);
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
        blendDown(a, b, rows_.weight[y], reinterpret_cast<std::uint8_t*>(out), x0 * 4, x1 * 4);
    }
}

}  // namespace tessaro::shell
