// The coverage kernels. Glyph edges make "untouched", "colour" and "mixed" alternate pixel
// by pixel, so the vector kernels do one formula and a select instead of branching. Glyphs
// of the screen's fonts are 5 to 15 pixels wide, so most rows end in a part group: the
// AVX2 kernel reads and writes that part under a mask rather than falling back to the
// plain loop, and never touches a pixel past the row.
#include "platform/gdi/CoverageRow.h"

#include "platform/gdi/Raster.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TESSARO_COVER_AVX2 1
#endif

namespace tessaro::gdi {
namespace {

inline void coverRowScalar(std::uint32_t* d, const std::uint8_t* cov, int n, std::uint32_t colour, std::uint32_t alphaBits) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t a = cov[i];
        if (a == 0) continue;
        d[i] = a == 255 ? colour : mixColour(colour, d[i], a, alphaBits);
    }
}

inline void coverRowSse2(std::uint32_t* d, const std::uint8_t* cov, int n, std::uint32_t colour,
                         std::uint32_t alphaBits) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), alpha = _mm_set1_epi32(static_cast<int>(alphaBits));
    auto blend = [&](__m128i d16, __m128i a16) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(c255, a16)));
        t = _mm_add_epi16(t, c128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        std::int32_t four;
        std::memcpy(&four, cov + i, 4);
        if (four == 0) continue;
        const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);  // a0 a1 a2 a3 as 16 bits
        const __m128i pairs = _mm_unpacklo_epi16(a16, a16);                      // a0 a0 a1 a1 ...
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = blend(_mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i hi = blend(_mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi32(pairs, pairs));
        const __m128i out = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), rgb), alpha);
        const __m128i clear = _mm_cmpeq_epi32(_mm_unpacklo_epi16(a16, zero), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, out)));
    }
#endif
    coverRowScalar(d + i, cov + i, n - i, colour, alphaBits);
}

#if defined(TESSARO_COVER_AVX2)

__attribute__((target("avx2"))) inline __m256i mix16(__m256i c16, __m256i d16, __m256i a16) {
    const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c16, a16), _mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a16)));
    t = _mm256_add_epi16(t, c128);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Eight pixels: div255(c * a + d * (255 - a)) per channel in 16-bit lanes, the alpha byte
// replaced by alphaBits. a32 holds each pixel's coverage in its 32-bit lane.
__attribute__((target("avx2"))) inline __m256i cover8(__m256i old, __m256i a32, __m256i c16, __m256i alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pairs = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));  // a a in each pixel's lane
    // The unpacks and the pack work within each 128-bit half alike, so pixels come back
    // in their order.
    const __m256i lo = mix16(c16, _mm256_unpacklo_epi8(old, zero), _mm256_unpacklo_epi32(pairs, pairs));
    const __m256i hi = mix16(c16, _mm256_unpackhi_epi8(old, zero), _mm256_unpackhi_epi32(pairs, pairs));
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)), alpha);
}

__attribute__((target("avx2"))) inline void coverRowAvx2(std::uint32_t* d, const std::uint8_t* cov, int n,
                                                         __m256i c16, __m256i alpha) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::int64_t eight;
        std::memcpy(&eight, cov + i, 8);
        if (eight == 0) continue;
        const __m256i a32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i clear = _mm256_cmpeq_epi32(a32, zero);
        const __m256i out = cover8(old, a32, c16, alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_and_si256(clear, old), _mm256_andnot_si256(clear, out)));
    }
    if (i == n) return;
    // The last part group: lanes past the row and lanes without coverage are neither
    // loaded nor stored.
    std::int64_t eight;
    std::memcpy(&eight, cov + i, 8);
    const __m256i a32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
    const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i touched = _mm256_andnot_si256(_mm256_cmpeq_epi32(a32, zero), inRow);
    if (_mm256_testz_si256(touched, touched)) return;
    const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), touched);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), touched, cover8(old, a32, c16, alpha));
}

// Whole glyph rectangles per call: a glyph row is a few pixels, so the call and the
// constants would otherwise cost as much as the pixels.
__attribute__((target("avx2"))) void coverRowsAvx2Kernel(std::uint32_t* d, std::ptrdiff_t dStride,
                                                         const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
                                                         int rows, std::uint32_t colour, std::uint32_t alphaBits) {
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), _mm256_setzero_si256());
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaBits));
    for (int y = 0; y < rows; ++y, d += dStride, cov += covStride) coverRowAvx2(d, cov, n, c16, alpha);
}

const bool g_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void coverRowsScalar(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride,
                     int n, int rows, std::uint32_t colour, std::uint32_t alphaBits) {
    for (int y = 0; y < rows; ++y, d += dStride, cov += covStride) coverRowScalar(d, cov, n, colour, alphaBits);
}

void coverRowsSse2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
                   int rows, std::uint32_t colour, std::uint32_t alphaBits) {
    for (int y = 0; y < rows; ++y, d += dStride, cov += covStride) coverRowSse2(d, cov, n, colour, alphaBits);
}

bool coverRowsAvx2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
                   int rows, std::uint32_t colour, std::uint32_t alphaBits) {
#if defined(TESSARO_COVER_AVX2)
    if (!g_avx2) return false;
    coverRowsAvx2Kernel(d, dStride, cov, covStride, n, rows, colour, alphaBits);
    return true;
#else
    (void)d, (void)dStride, (void)cov, (void)covStride, (void)n, (void)rows, (void)colour, (void)alphaBits;
    return false;
#endif
}

void coverRows(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
               int rows, std::uint32_t colour, std::uint32_t alphaBits) {
    if (n <= 0 || rows <= 0) return;
    if (!coverRowsAvx2(d, dStride, cov, covStride, n, rows, colour, alphaBits))
        coverRowsSse2(d, dStride, cov, covStride, n, rows, colour, alphaBits);
}

}  // namespace tessaro::gdi
