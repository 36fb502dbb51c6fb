// BitBlt, StretchBlt, TransparentImage and AlphaBlend: one geometry (clip the source to its
// bitmap, the destination to the DC; nearest-pixel mapping when the sizes differ) and a
// tight row kernel per operation.
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tessaro::gdi {
namespace {

// Good for the call: the caller's look-ups pin what the source DC or handle holds.
struct Source {
    const Bitmap* bitmap = nullptr;
    POINT origin{0, 0};
};

bool sourceOf(HANDLE h, Source& out) {
    auto o = findObject(h);
    if (!o) return false;
    if (o->kind == Kind::Dc) {
        auto& dc = static_cast<Dc&>(*o);
        out.bitmap = dc.state.bitmap.get();
        out.origin = dc.state.origin;
    } else if (o->kind == Kind::Bitmap) {
        out.bitmap = static_cast<const Bitmap*>(o.get());
    } else {
        return false;
    }
    return out.bitmap != nullptr;
}

// How a source word becomes a destination word: copied whole between bitmaps of one
// format; colour only, with the destination's alpha byte, between a surface and a bitmap.
struct Convert {
    std::uint32_t mask = 0xFFFFFFFFu;
    std::uint32_t bits = 0;
    bool identity() const { return mask == 0xFFFFFFFFu && bits == 0; }
};

Convert convertFor(const Bitmap& src, const Bitmap& dst) {
    if (src.alphaBits == dst.alphaBits) return {};
    return Convert{0x00FFFFFFu, dst.alphaBits};
}

struct CopyRow {
    Convert c;
    void operator()(std::uint32_t* d, const std::uint32_t* s, int n) const {
        if (c.identity()) {
            std::memmove(d, s, static_cast<std::size_t>(n) * 4);
            return;
        }
        for (int i = 0; i < n; ++i) d[i] = (s[i] & c.mask) | c.bits;
    }
    void operator()(std::uint32_t* d, const std::uint32_t* s, const int* cols, int n) const {
        for (int i = 0; i < n; ++i) d[i] = (s[cols[i]] & c.mask) | c.bits;
    }
};

// Branch-free so that the compiler can do it in vector registers, built also for AVX2
// (chosen when the program starts, where the processor has it): the skin's keyed buttons
// are most of a paint's pixels. A whole rectangle per call, as a button's rows are short
// enough for the call to cost as much as a row.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void keyedRect(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* s, std::ptrdiff_t sStride, int n,
               int rows, std::uint32_t key, std::uint32_t mask, std::uint32_t bits) {
    for (int y = 0; y < rows; ++y, d += dStride, s += sStride) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = s[i];
            std::uint32_t keep = 0u - static_cast<std::uint32_t>((v & 0x00FFFFFFu) == key);
            d[i] = (d[i] & keep) | (((v & mask) | bits) & ~keep);
        }
    }
}

struct KeyRow {
    Convert c;
    std::uint32_t key;  // 0x00RRGGBB
    void operator()(std::uint32_t* d, const std::uint32_t* s, int n) const { keyedRect(d, 0, s, 0, n, 1, key, c.mask, c.bits); }
    void operator()(std::uint32_t* d, const std::uint32_t* s, const int* cols, int n) const {
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = s[cols[i]];
            d[i] = (v & 0x00FFFFFFu) == key ? d[i] : (v & c.mask) | c.bits;
        }
    }
};

// Two channels at a time: x holds 0x00AA00BB products; each becomes round(product / 255).
inline std::uint32_t div255Pair(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline std::uint32_t scalePixel(std::uint32_t s, std::uint32_t a) {
    return div255Pair((s & 0x00FF00FFu) * a) | (div255Pair(((s >> 8) & 0x00FF00FFu) * a) << 8);
}

struct BlendRow {
    std::uint32_t forceOpaque;  // ORed into the source: 0xFF000000 when its alpha is not used
    std::uint32_t constant;     // SourceConstantAlpha
    std::uint32_t dstMask;      // keeps a surface's alpha byte at zero
    inline std::uint32_t blend(std::uint32_t s, std::uint32_t d) const {
        s |= forceOpaque;
        if (constant != 255) s = scalePixel(s, constant);
        std::uint32_t sa = s >> 24;
        // Two channels at a time in 16-bit lanes; a lane past 255 (a colour brighter than its
        // alpha, which a valid premultiplied pixel never has) is held at 255.
        std::uint32_t inv = 255 - sa;
        std::uint32_t rb = (s & 0x00FF00FFu) + div255Pair((d & 0x00FF00FFu) * inv);
        std::uint32_t ag = ((s >> 8) & 0x00FF00FFu) + div255Pair(((d >> 8) & 0x00FF00FFu) * inv);
        std::uint32_t rbOver = rb & 0x01000100u, agOver = ag & 0x01000100u;
        rb = (rb | (rbOver - (rbOver >> 8))) & 0x00FF00FFu;
        ag = (ag | (agOver - (agOver >> 8))) & 0x00FF00FFu;
        return (rb | (ag << 8)) & dstMask;
    }
    void operator()(std::uint32_t* d, const std::uint32_t* s, int n) const {
        for (int i = 0; i < n; ++i) d[i] = blend(s[i], d[i]);
    }
    void operator()(std::uint32_t* d, const std::uint32_t* s, const int* cols, int n) const {
        for (int i = 0; i < n; ++i) d[i] = blend(s[cols[i]], d[i]);
    }
};

// Nearest source index of destination index i when n destination pixels show m source
// pixels: the source pixel under the centre of the destination pixel.
inline int mapIndex(int i, int m, int n) {
    return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * m) / (2 * static_cast<std::int64_t>(n)));
}

// The caller has found the destination DC and checked that it holds a bitmap.
template <typename Row>
bool blit(const Dc& dc, int xd, int yd, int wd, int hd, const Source& src, int xs, int ys, int ws, int hs,
          const Row& row) {
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0) return false;
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return true;
    const auto& s = dc.state;
    const Bitmap& dst = *s.bitmap;
    const Bitmap& sb = *src.bitmap;
    int dx0 = xd + s.origin.x, dy0 = yd + s.origin.y;
    int sx0 = xs + src.origin.x, sy0 = ys + src.origin.y;

    if (wd == ws && hd == hs) {
        // Keep the part whose source lies inside the source bitmap.
        int l = std::max(0, -sx0), t = std::max(0, -sy0);
        int r = std::min(wd, sb.width - sx0), b = std::min(hd, sb.height - sy0);
        if (l >= r || t >= b) return true;
        RECT area{dx0 + l, dy0 + t, dx0 + r, dy0 + b};
        bool sameBitmap = &dst == &sb;
        forEachPiece(s, area, [&](const RECT& p) {
            int n = p.right - p.left;
            int sxp = sx0 + (p.left - dx0);
            int syp = sy0 + (p.top - dy0);
            if constexpr (std::is_same_v<Row, CopyRow>) {
                // Whole rows of two bitmaps without gaps between rows (a frame onto a frame):
                // one block, one copy.
                if (row.c.identity() && !sameBitmap && p.left == 0 && sxp == 0 && n == dst.stride && n == sb.stride) {
                    // All of a new bitmap copied over needs no clearing first.
                    const bool whole = p.top == 0 && p.bottom == dst.height;
                    std::uint32_t* to = (whole ? dst.dataForOverwrite() : dst.data()) + static_cast<std::ptrdiff_t>(p.top) * n;
                    std::memcpy(to, sb.row(syp), static_cast<std::size_t>(n) * (p.bottom - p.top) * 4);
                    return;
                }
            }
            if constexpr (std::is_same_v<Row, KeyRow>) {
                if (!sameBitmap) {
                    keyedRect(dst.row(p.top) + p.left, dst.stride, sb.row(syp) + sxp, sb.stride, n, p.bottom - p.top,
                              row.key, row.c.mask, row.c.bits);
                    return;
                }
            }
            bool upward = sameBitmap && p.top > syp;  // copying down onto itself: last row first
            for (int k = 0; k < p.bottom - p.top; ++k) {
                int y = upward ? p.bottom - p.top - 1 - k : k;
                row(dst.row(p.top + y) + p.left, sb.row(syp + y) + sxp, n);
            }
        });
        return true;
    }

    RECT area{dx0, dy0, dx0 + wd, dy0 + hd};
    thread_local std::vector<int> cols;
    forEachPiece(s, area, [&](const RECT& p) {
        // Columns of the piece whose source column is inside the source bitmap.
        cols.clear();
        int first = -1;
        for (int x = p.left; x < p.right; ++x) {
            int c = sx0 + mapIndex(x - dx0, ws, wd);
            if (c < 0) continue;
            if (c >= sb.width) break;
            if (first < 0) first = x;
            cols.push_back(c);
        }
        if (cols.empty()) return;
        int n = static_cast<int>(cols.size());
        for (int y = p.top; y < p.bottom; ++y) {
            int r = sy0 + mapIndex(y - dy0, hs, hd);
            if (r < 0 || r >= sb.height) continue;
            row(dst.row(y) + first, sb.row(r), cols.data(), n);
        }
    });
    return true;
}

}  // namespace
}  // namespace tessaro::gdi

using namespace tessaro::gdi;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    Source src;
    auto dc = findDc(hdc);
    if (rop != SRCCOPY || !dc || !dc->state.bitmap || !sourceOf(hdcSrc, src)) return FALSE;
    if (cx < 0 || cy < 0) return FALSE;
    return blit(*dc, x, y, cx, cy, src, x1, y1, cx, cy, CopyRow{convertFor(*src.bitmap, *dc->state.bitmap)}) ? TRUE
                                                                                                             : FALSE;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    Source src;
    auto dc = findDc(hdcDest);
    if (rop != SRCCOPY || !dc || !dc->state.bitmap || !sourceOf(hdcSrc, src)) return FALSE;
    return blit(*dc, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc,
                CopyRow{convertFor(*src.bitmap, *dc->state.bitmap)})
               ? TRUE
               : FALSE;
}

BOOL TransparentImage(HDC hdcDest, LONG dstX, LONG dstY, LONG dstCx, LONG dstCy, HANDLE hSrc, LONG srcX, LONG srcY,
                      LONG srcCx, LONG srcCy, COLORREF crTransparent) {
    Source src;
    auto dc = findDc(hdcDest);
    if (!dc || !dc->state.bitmap || !sourceOf(hSrc, src)) return FALSE;
    KeyRow row{convertFor(*src.bitmap, *dc->state.bitmap), pixelOf(crTransparent, 0)};
    return blit(*dc, dstX, dstY, dstCx, dstCy, src, srcX, srcY, srcCx, srcCy, row) ? TRUE : FALSE;
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    Source src;
    auto dc = findDc(hdcDest);
    if (!dc || !dc->state.bitmap || !sourceOf(hdcSrc, src) || ftn.BlendOp != AC_SRC_OVER) return FALSE;
    bool useAlpha = (ftn.AlphaFormat & AC_SRC_ALPHA) && src.bitmap->alphaBits != 0;
    BlendRow row{useAlpha ? 0u : 0xFF000000u, ftn.SourceConstantAlpha,
                 dc->state.bitmap->alphaBits ? 0xFFFFFFFFu : 0x00FFFFFFu};
    return blit(*dc, xoriginDest, yoriginDest, wDest, hDest, src, xoriginSrc, yoriginSrc, wSrc, hSrc, row) ? TRUE
                                                                                                               : FALSE;
}
