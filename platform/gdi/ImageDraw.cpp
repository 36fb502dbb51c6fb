// Decoded images as bitmaps, and images drawn scaled into a rectangle with their alpha.
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Raster.h"

#include <algorithm>

namespace tessaro::gdi {
namespace {

// Takes the source index under the centre of destination cell i, in whole numbers: with m = 2 and
// n = 4 the cells give 0, 0, 1, 1, and with m = 4 and n = 2 they give 1, 3. For 0 <= i < n the
// result stays in 0..m-1, so callers need no clamp.
inline int mapIndex(int i, int m, int n) {
    return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * m) / (2 * static_cast<std::int64_t>(n)));
}

// Scales each colour by the alpha: 0x80FF0000 becomes 0x80800000. Alpha 0 gives a zero word
// whatever colour was stored.
inline std::uint32_t premultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    return (a << 24) | (div255(((p >> 16) & 0xFF) * a) << 16) | (div255(((p >> 8) & 0xFF) * a) << 8) |
           div255((p & 0xFF) * a);
}

}  // namespace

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
    // Kept from the unclipped rectangle: a clipped piece then picks the same source pixels as a
    // full draw would.
    const int dx0 = area.left, dy0 = area.top;
    // Column indexes are worked out once per piece and reused for its rows; the vector keeps its
    // capacity between calls on a thread.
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
                    // Coverage adds up: alpha 128 over an opaque pixel gives 128 + 127 = 255. When
                    // alphaBits is 0 the top byte stays 0.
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
