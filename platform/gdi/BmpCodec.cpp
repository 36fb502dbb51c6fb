// Windows bitmap files: 8-bit with a palette, 24-bit, and 32-bit with alpha; rows bottom-up
// (or top-down for a negative height), each padded to four bytes.
#include "platform/gdi/ImageCodec.h"

#include <cstring>

namespace tessaro::gdi {
namespace {

constexpr int kMaxSide = 4096;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Little-endian read without a bounds check: the caller makes sure that at + 3 lies inside b. The
// bytes 36 04 00 00 give 0x436, or 1078. The top byte is widened first because shifting it as an
// int could reach the sign bit.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

DecodeResult fail(std::string why) {
    DecodeResult r;
    r.error = "BMP: " + std::move(why);
    return r;
}

struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = 0;
    std::size_t infoSize = 0;
    std::size_t pixelOffset = 0;
    std::size_t paletteCount = 0;
};

// Shared by decodeBmp and probeBmp. The 54-byte minimum covers the fixed fields, the last of which
// ends at offset 49, so they are read without further checks. h may be partly filled when this
// returns false.
bool readHeader(std::span<const std::uint8_t> b, Header& h, std::string& why) {
    if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') {
        why = "not a bitmap file";
        return false;
    }
    h.pixelOffset = u32(b, 10);
    h.infoSize = u32(b, 14);
    if (h.infoSize < 40 || h.infoSize > 124 || 14 + h.infoSize > b.size()) {
        why = "unsupported info header";
        return false;
    }
    auto w = static_cast<std::int32_t>(u32(b, 18));
    auto ht = static_cast<std::int32_t>(u32(b, 22));
    h.bits = u16(b, 28);
    h.compression = u32(b, 30);
    std::uint32_t used = u32(b, 46);
    if (u16(b, 26) != 1) {
        why = "planes not 1";
        return false;
    }
    h.topDown = ht < 0;
    // The range test comes before the sign is dropped, so the most negative 32-bit height is
    // refused rather than negated.
    if (w <= 0 || ht == 0 || w > kMaxSide || ht < -kMaxSide || ht > kMaxSide) {
        why = "bad size";
        return false;
    }
    h.width = w;
    h.height = ht < 0 ? -ht : ht;
    if (h.bits != 8 && h.bits != 24 && h.bits != 32) {
        why = "unsupported depth " + std::to_string(h.bits);
        return false;
    }
    bool okCompression = h.compression == kBiRgb || (h.bits == 32 && h.compression == kBiBitfields);
    if (!okCompression) {
        why = "compressed bitmaps are not supported";
        return false;
    }
    if (h.bits == 8) {
        // A count of 0 means the full 256 entries. Other depths leave paletteCount at 0.
        h.paletteCount = used == 0 ? 256 : used;
        if (h.paletteCount > 256) {
            why = "palette too large";
            return false;
        }
    }
    return true;
}

}  // namespace

DecodeResult decodeBmp(std::span<const std::uint8_t> b) {
    Header h;
    std::string why;
    if (!readHeader(b, h, why)) return fail(why);
    if (h.compression == kBiBitfields) {
        // Only the usual masks: the colours sit where BI_RGB puts them.
        std::size_t masks = h.infoSize >= 52 ? 14 + 40 : 14 + h.infoSize;
        // A 40-byte header is followed by the masks and a header of 52 bytes or more contains
        // them; both put them at offset 54.
        if (masks + 12 > b.size() || u32(b, masks) != 0x00FF0000u || u32(b, masks + 4) != 0x0000FF00u ||
            u32(b, masks + 8) != 0x000000FFu)
            return fail("unsupported bit fields");
    }
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    std::size_t rowBytes = (static_cast<std::size_t>(h.width) * h.bits + 31) / 32 * 4;
    // The offset is tested first, since the unsigned subtraction would wrap if it lay past the
    // end. After this line each row read below is inside b.
    if (h.pixelOffset > b.size() || rowBytes * h.height > b.size() - h.pixelOffset) return fail("truncated pixels");

    std::uint32_t palette[256] = {};
    if (h.bits == 8) {
        std::size_t at = 14 + h.infoSize;
        // pixelOffset is known to be inside the file, so a palette that ends by then is too.
        if (at + h.paletteCount * 4 > h.pixelOffset) return fail("truncated palette");
        // Entries are stored as blue, green, red and a fourth byte that is ignored; each becomes
        // an opaque 0xFFRRGGBB.
        for (std::size_t i = 0; i < h.paletteCount; ++i)
            palette[i] = 0xFF000000u | (b[at + 4 * i + 2] << 16) | (b[at + 4 * i + 1] << 8) | b[at + 4 * i];
    }

    DecodeResult r;
    r.image.format = ImageFormat::Bmp;
    r.image.width = h.width;
    r.image.height = h.height;
    r.image.fileBitsPerPixel = h.bits;
    r.image.pixels.resize(static_cast<std::size_t>(h.width) * h.height);
    bool anyAlpha = false;
    for (int y = 0; y < h.height; ++y) {
        // In a bottom-up file of height 3, output row 0 comes from file row 2.
        int fileRow = h.topDown ? y : h.height - 1 - y;
        const std::uint8_t* src = b.data() + h.pixelOffset + rowBytes * fileRow;
        std::uint32_t* dst = r.image.pixels.data() + static_cast<std::size_t>(y) * h.width;
        switch (h.bits) {
        case 8:
            for (int x = 0; x < h.width; ++x) {
                if (src[x] >= h.paletteCount) return fail("palette index out of range");
                dst[x] = palette[src[x]];
            }
            break;
        case 24:
            for (int x = 0; x < h.width; ++x)
                dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
            break;
        default:
            // The file's blue, green, red, alpha bytes already form 0xAARRGGBB words on a
            // little-endian host.
            std::memcpy(dst, src, static_cast<std::size_t>(h.width) * 4);
            for (int x = 0; x < h.width && !anyAlpha; ++x) anyAlpha = (dst[x] >> 24) != 0;
            break;
        }
    }
    // A 32-bit file whose alpha bytes are all zero carries no alpha: show it opaque.
    if (h.bits == 32 && !anyAlpha)
        for (auto& p : r.image.pixels) p |= 0xFF000000u;
    r.ok = true;
    return r;
}

// Reads the header only and does not fill pixels. The pixel data, palette and bit masks are not
// looked at, so a file that passes here can still fail in decodeBmp.
DecodeResult probeBmp(std::span<const std::uint8_t> b) {
    Header h;
    std::string why;
    if (!readHeader(b, h, why)) return fail(why);
    DecodeResult r;
    r.ok = true;
    r.image.format = ImageFormat::Bmp;
    r.image.width = h.width;
    r.image.height = h.height;
    r.image.fileBitsPerPixel = h.bits;
    return r;
}

}  // namespace tessaro::gdi
