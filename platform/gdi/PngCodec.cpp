// PNG decoding (libspng) and the format dispatch of decodeImage.
#include "platform/gdi/ImageCodec.h"

#include <spng.h>

#include <memory>
#include <new>

namespace tessaro::gdi {

// Picks a decoder for a byte buffer by its leading signature and turns PNG data into 0xAARRGGBB
// words. Probing a PNG stops after its header, while decoding goes on to allocate and fill the
// pixels. Both go through the same header step, so they apply the same limits and report the same
// size and depth.
DecodeResult probeBmp(std::span<const std::uint8_t> b);

namespace {

constexpr std::uint32_t kMaxSide = 4096;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length test comes first, so a shorter buffer is never compared past its end.
bool isPng(std::span<const std::uint8_t> b) {
    return b.size() >= 8 && std::equal(kSignature, kSignature + 8, b.begin());
}

// Builds a fresh result, so whatever a caller had already filled in is dropped with the failure.
DecodeResult fail(const std::string& why) {
    DecodeResult r;
    r.error = "PNG: " + why;
    return r;
}

struct CtxFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

// Samples per pixel as stored in the file; times the bit depth this gives the file's bits per
// pixel. Truecolour with alpha at depth 8 gives 4 * 8 = 32, a palette image at depth 4 gives 1 * 4
// = 4.
int channels(std::uint8_t colourType) {
    switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_INDEXED: return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 0;
    }
}

// Opens the context and reads the header; the image is checked against the size limit.
Ctx openPng(std::span<const std::uint8_t> b, spng_ihdr& ihdr, std::string& why) {
    Ctx ctx(spng_ctx_new(0));
    if (!ctx) {
        why = "out of memory";
        return nullptr;
    }
    // The limits must be in place before the header is read, since that is where libspng applies
    // them.
    spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
    // libspng reads from the caller's bytes without copying them, so they must outlive the
    // returned context.
    int err = spng_set_png_buffer(ctx.get(), b.data(), b.size());
    if (err == 0) err = spng_get_ihdr(ctx.get(), &ihdr);
    if (err != 0) {
        why = spng_strerror(err);
        return nullptr;
    }
    return ctx;
}

}  // namespace

DecodeResult decodePng(std::span<const std::uint8_t> b) {
    if (!isPng(b)) return fail("not a PNG file");
    spng_ihdr ihdr{};
    std::string why;
    Ctx ctx = openPng(b, ihdr, why);
    if (!ctx) return fail(why);
    std::size_t size = 0;
    int err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (err != 0) return fail(spng_strerror(err));
    DecodeResult r;
    r.image.format = ImageFormat::Png;
    r.image.width = static_cast<int>(ihdr.width);
    r.image.height = static_cast<int>(ihdr.height);
    r.image.fileBitsPerPixel = ihdr.bit_depth * channels(ihdr.color_type);
    // The size is in bytes, four to a pixel: at the 4096 x 4096 limit it is 64 MiB, or 16777216
    // words.
    r.image.pixels.resize(size / 4);
    // SPNG_DECODE_TRNS turns a tRNS chunk into alpha; without it such images would come out
    // opaque.
    err = spng_decode_image(ctx.get(), r.image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (err != 0) return fail(spng_strerror(err));
    // R, G, B, A bytes become 0xAARRGGBB words: swap red and blue.
    for (auto& p : r.image.pixels) p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    r.ok = true;
    return r;
}

DecodeResult decodeImage(std::span<const std::uint8_t> bytes) {
    try {
        if (isPng(bytes)) return decodePng(bytes);
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
    } catch (const std::bad_alloc&) {
        DecodeResult r;
        r.error = "out of memory";
        return r;
    }
    DecodeResult r;
    r.error = "unknown image format";
    return r;
}

DecodeResult probeImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return probeBmp(bytes);
    if (!isPng(bytes)) {
        DecodeResult r;
        r.error = "unknown image format";
        return r;
    }
    spng_ihdr ihdr{};
    std::string why;
    Ctx ctx = openPng(bytes, ihdr, why);
    if (!ctx) return fail(why);
    DecodeResult r;
    r.ok = true;
    r.image.format = ImageFormat::Png;
    r.image.width = static_cast<int>(ihdr.width);
    r.image.height = static_cast<int>(ihdr.height);
    r.image.fileBitsPerPixel = ihdr.bit_depth * channels(ihdr.color_type);
    return r;
}

}  // namespace tessaro::gdi
