// Decoded images as bitmaps, and images drawn scaled into a rectangle with their alpha.
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tessaro::gdi {
namespace {

// Takes the source index under the centre of destination cell i, in whole numbers: with m = 2 and
// n = 4 the cells give 0, 0, 1, 1, and with m = 4 and n = 2 they give 1, 3. For 0 <= i < n the
// result stays in 0..m-1, so callers need no clamp.
inline int mapIndex(int i, int m, int n) {
    return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * m) / (2 * static_cast<std::int64_t>(n)));
}

inline std::uint32_t premultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    return (a << 24) | (div255(((p >> 16) & 0xFF) * a) << 16) | (div255(((p >> 8) & 0xFF) * a) << 8) |
           div255((p & 0xFF) * a);
}

// Straight-alpha source over the row, each pixel exactly as the general loop below blends
// it: per channel div255(s * a + d * (255 - a)), the alpha byte a + div255(da * (255 - a))
// (the same sum with 255 as the source), a transparent pixel leaves the destination whole.
// Every term fits 16 bits, so four pixels go through SSE2 at once.
#if defined(__x86_64__) && defined(__GNUC__)
#define TESSARO_BLEND_AVX2 1
// The same blend eight pixels at a time, for processors with AVX2 (most of those this runs
// on). The 256-bit unpacks and packs work within each 128-bit half, so the pixel order
// comes back as it went in. A row's last part group is read and written under a mask, so
// the short stretches at a skin image's edges take one step each. Returns how many pixels
// it did (all of them).
__attribute__((target("avx2"))) inline __m256i blend16Avx2(__m256i s16, __m256i d16, __m256i a16) {
    const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s16, a16), _mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a16)));
    t = _mm256_add_epi16(t, c128);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i alphaOfAvx2(__m256i v16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v16, 0xFF), 0xFF);
}

// Eight pixels of straight alpha over eight old ones; a pixel of alpha 0 keeps the old.
__attribute__((target("avx2"))) inline __m256i blendStraight8Avx2(__m256i v, __m256i old, __m256i keep) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaLane = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i s = _mm256_or_si256(v, alphaLane);
    const __m256i lo = blend16Avx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(old, zero),
                                   alphaOfAvx2(_mm256_unpacklo_epi8(v, zero)));
    const __m256i hi = blend16Avx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(old, zero),
                                   alphaOfAvx2(_mm256_unpackhi_epi8(v, zero)));
    const __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep);
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(v, alphaLane), zero);
    return _mm256_or_si256(_mm256_and_si256(clear, old), _mm256_andnot_si256(clear, out));
}

__attribute__((target("avx2"))) inline int blendStraightRowAvx2(std::uint32_t* d, const std::uint32_t* src, int n,
                                                         std::uint32_t alphaBits) {
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(alphaBits | 0x00FFFFFFu));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), blendStraight8Avx2(v, old, keep));
    }
    if (i < n) {
        // Lanes past the row read as transparent and are not stored.
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), inRow);
        const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), inRow);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), inRow, blendStraight8Avx2(v, old, keep));
        i = n;
    }
    return i;
}
#endif

void blendStraightRow(std::uint32_t* d, const std::uint32_t* src, int n, std::uint32_t alphaBits) {
    int i = 0;
#if defined(TESSARO_BLEND_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) i = blendStraightRowAvx2(d, src, n, alphaBits);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i alphaLane = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(alphaBits | 0x00FFFFFFu));
    auto blend = [&](__m128i s16, __m128i d16, __m128i a16) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(c255, a16)));
        t = _mm_add_epi16(t, c128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    // Each pixel's alpha in all four of its 16-bit lanes.
    auto alphaOf = [](__m128i v16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v16, 0xFF), 0xFF); };
    for (; i + 4 <= n; i += 4) {  // what is left of the row, or all of it without AVX2
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i s = _mm_or_si128(v, alphaLane);  // the colour, and 255 as the alpha term
        const __m128i vlo = _mm_unpacklo_epi8(v, zero), vhi = _mm_unpackhi_epi8(v, zero);
        const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(old, zero), alphaOf(vlo));
        const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(old, zero), alphaOf(vhi));
        __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), keep);
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, alphaLane), zero);
        out = _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t v = src[i], old = d[i];
        const std::uint32_t a = v >> 24;
        if (a == 0) continue;
        const std::uint32_t da = alphaBits ? a + div255((old >> 24) * (255 - a)) : 0;
        d[i] = mixColour(v, old, a, 0) | (da << 24);
    }
}

// The rows [top, bottom) of an indexed PNG at its own size, the columns [from, to) of
// the image, drawn to the bitmap from (x, y0) on: opaque stretches copied with the
// destination's alpha byte, the others blended, long transparent ones left alone.
template <typename Blend>
inline void drawIndexedRows(const Bitmap& bmp, int x, int y0, const DecodedImage& image, int top, int bottom, int from,
                            int to, std::uint32_t alphaBits, Blend&& blend) {
    const std::uint32_t opaqueAlpha = alphaBits ? 0xFF000000u : 0u;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* d = bmp.row(y0 + (y - top)) + x;
        const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (std::uint32_t k = image.rowRuns[static_cast<std::size_t>(y)];
             k < image.rowRuns[static_cast<std::size_t>(y) + 1]; ++k) {
            const auto& run = image.runs[k];
            const int l = std::max<int>(run.start, from), r = std::min<int>(run.start + run.length, to);
            if (l >= r) continue;
            if (run.opaque && alphaBits == 0xFF000000u) {
                // An opaque PNG pixel already is what a bitmap gets: 0xFF, then its colour.
                std::memcpy(d + (l - from), src + l, static_cast<std::size_t>(r - l) * sizeof(std::uint32_t));
            } else if (run.opaque) {
                for (int c = l; c < r; ++c) d[c - from] = (src[c] & 0x00FFFFFFu) | opaqueAlpha;
            } else {
                blend(d + (l - from), src + l, r - l);
            }
        }
    }
}

#if defined(TESSARO_BLEND_AVX2)
// A skin image's rows blend a few short stretches each: flattened, the row loop and the
// blend are compiled here for AVX2 with the blend inlined, so a stretch costs its pixels,
// not a call.
__attribute__((target("avx2"), flatten)) void drawIndexedRowsAvx2(const Bitmap& bmp, int x, int y0,
                                                                  const DecodedImage& image, int top, int bottom,
                                                                  int from, int to, std::uint32_t alphaBits) {
    drawIndexedRows(bmp, x, y0, image, top, bottom, from, to, alphaBits,
                    [&](std::uint32_t* d, const std::uint32_t* src, int n) {
                        blendStraightRowAvx2(d, src, n, alphaBits);
                    });
}
#endif

void drawIndexed(const Bitmap& bmp, int x, int y0, const DecodedImage& image, int top, int bottom, int from, int to,
                 std::uint32_t alphaBits) {
#if defined(TESSARO_BLEND_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        drawIndexedRowsAvx2(bmp, x, y0, image, top, bottom, from, to, alphaBits);
        return;
    }
#endif
    drawIndexedRows(bmp, x, y0, image, top, bottom, from, to, alphaBits,
                    [&](std::uint32_t* d, const std::uint32_t* src, int n) { blendStraightRow(d, src, n, alphaBits); });
}

}  // namespace

void indexAlpha(DecodedImage& image) {
    image.runs.clear();
    image.rowRuns.clear();
    if (image.format != ImageFormat::Png || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return;
    // A stretch shorter than this costs more as a run of its own than blended with its
    // neighbours (the blend leaves a transparent pixel and copies an opaque one exactly).
    constexpr int kShortest = 16;
    image.rowRuns.reserve(static_cast<std::size_t>(image.height) + 1);
    for (int y = 0; y < image.height; ++y) {
        image.rowRuns.push_back(static_cast<std::uint32_t>(image.runs.size()));
        const std::size_t rowStart = image.runs.size();
        const std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        auto blend = [&](int from, int to) {
            if (image.runs.size() > rowStart) {
                auto& last = image.runs.back();
                if (!last.opaque && last.start + last.length == from) {
                    last.length = static_cast<std::uint16_t>(to - last.start);
                    return;
                }
            }
            image.runs.push_back({static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to - from), false});
        };
        int x = 0;
        while (x < image.width) {
            const std::uint32_t a = row[x] >> 24;
            const bool clear = a == 0, opaque = a == 255;
            int end = x + 1;
            while (end < image.width && ((row[end] >> 24) == 0) == clear && ((row[end] >> 24) == 255) == opaque) ++end;
            if (end - x >= kShortest && opaque)
                image.runs.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(end - x), true});
            else if (end - x < kShortest || !clear)
                blend(x, end);
            x = end;
        }
    }
    image.rowRuns.push_back(static_cast<std::uint32_t>(image.runs.size()));
}

HBITMAP createBitmapFromImage(DecodedImage&& image) {
    // The pixel count must match exactly, because the stride is set to the width and later row
    // arithmetic trusts it.
    if (image.width <= 0 || image.height <= 0 || image.width > 8192 || image.height > 8192 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return nullptr;
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = image.width;
    bmp->height = image.height;
    bmp->stride = image.width;
    bmp->bitsPerPixel = static_cast<WORD>(image.format == ImageFormat::Bmp ? image.fileBitsPerPixel : 32);
    bmp->owned = std::move(image.pixels);
    if (image.format == ImageFormat::Png) std::transform(bmp->owned.begin(), bmp->owned.end(), bmp->owned.begin(), premultiply);
    // Taken after the move, so that it points into the buffer the bitmap now owns.
    bmp->pixels = bmp->owned.data();
    return addBitmap(std::move(bmp));
}

HBITMAP createBitmapFromImage(const DecodedImage& image) {
    DecodedImage copy = image;
    return createBitmapFromImage(std::move(copy));
}

void drawDecodedScaled(HDC hdc, const RECT& dest, const DecodedImage& image) {
    auto dc = findDc(hdc);
    if (!dc || !dc->state.bitmap || image.width <= 0 || image.height <= 0) return;
    const auto& s = dc->state;
    int wd = dest.right - dest.left, hd = dest.bottom - dest.top;
    if (wd <= 0 || hd <= 0) return;
    const bool straight = image.format == ImageFormat::Png;
    const std::uint32_t alphaBits = s.bitmap->alphaBits;
    RECT area = dest;
    OffsetRect(&area, s.origin.x, s.origin.y);
    const int dx0 = area.left, dy0 = area.top;
    if (straight && wd == image.width && hd == image.height && !image.rowRuns.empty()) {
        forEachPiece(s, area, [&](const RECT& p) {
            drawIndexed(*s.bitmap, p.left, p.top, image, p.top - dy0, p.bottom - dy0, p.left - dx0, p.right - dx0,
                        alphaBits);
        });
        return;
    }
    if (straight && wd == image.width && hd == image.height) {
        // Drawn at its own size: no mapping, and a loop the compiler can widen.
        forEachPiece(s, area, [&](const RECT& p) {
            for (int y = p.top; y < p.bottom; ++y)
                blendStraightRow(s.bitmap->row(y) + p.left,
                                 image.pixels.data() + static_cast<std::size_t>(y - dy0) * image.width + (p.left - dx0),
                                 p.right - p.left, alphaBits);
        });
        return;
    }
    thread_local std::vector<int> cols;
    forEachPiece(s, area, [&](const RECT& p) {
        cols.resize(static_cast<std::size_t>(p.right - p.left));
        for (int x = p.left; x < p.right; ++x) cols[x - p.left] = mapIndex(x - dx0, image.width, wd);
        for (int y = p.top; y < p.bottom; ++y) {
            const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(mapIndex(y - dy0, image.height, hd)) * image.width;
            std::uint32_t* d = s.bitmap->row(y) + p.left;
            for (int i = 0; i < p.right - p.left; ++i) {
                std::uint32_t v = src[cols[i]];
                std::uint32_t a = v >> 24;
                if (a == 0) continue;
                if (a == 255) {
                    d[i] = (v & 0x00FFFFFFu) | alphaBits;
                } else if (straight) {
                    std::uint32_t mixed = mixColour(v, d[i], a, 0);
                    std::uint32_t da = alphaBits ? a + div255((d[i] >> 24) * (255 - a)) : 0;
                    d[i] = mixed | (da << 24);
                } else {
                    std::uint32_t out = overPremultiplied(v, d[i]);
                    d[i] = alphaBits ? out : out & 0x00FFFFFFu;
                }
            }
        }
    });
}

bool drawImageScaled(HDC hdc, const RECT& dest, std::span<const std::uint8_t> bytes) {
    auto decoded = decodeImage(bytes);
    if (!decoded.ok) return false;
    drawDecodedScaled(hdc, dest, decoded.image);
    return true;
}

}  // namespace tessaro::gdi
