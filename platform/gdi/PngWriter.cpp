// PNG encoding (libspng) for screenshots and golden frames.
#include "platform/gdi/ImageCodec.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace tessaro::gdi {

// Encodes 32-bit pixels as an 8-bit PNG in memory and puts such a PNG on disk. The encoder packs
// the rows tightly, leaving out any stride padding, and returns an empty vector on bad arguments
// or a libspng failure. The file writer takes that emptiness as failure; otherwise it writes a
// temporary file beside the target and renames it over the target only once every write step has
// succeeded.
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height, int stride, bool withAlpha) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return {};
    int channels = withAlpha ? 4 : 3;
    // Widening the first factor makes the whole product std::size_t, so a large image does not
    // overflow int.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * channels);
    std::uint8_t* out = raw.data();
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            *out++ = static_cast<std::uint8_t>(p >> 16);
            *out++ = static_cast<std::uint8_t>(p >> 8);
            *out++ = static_cast<std::uint8_t>(p);
            if (withAlpha) *out++ = static_cast<std::uint8_t>(p >> 24);
        }
    }
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) return {};
    // Has to be set before encoding, as the finished PNG is fetched from libspng's own buffer
    // below.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return {};
    if (spng_encode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) return {};
    std::size_t len = 0;
    int err = 0;
    void* buf = spng_get_png_buffer(ctx.get(), &len, &err);
    if (!buf || err != 0) {
        std::free(buf);
        return {};
    }
    // The buffer now belongs to this function, not to the context: it is copied out and then freed
    // with std::free.
    std::vector<std::uint8_t> png(static_cast<std::uint8_t*>(buf), static_cast<std::uint8_t*>(buf) + len);
    std::free(buf);
    return png;
}

bool writePng(const std::uint32_t* pixels, int width, int height, int stride, const std::string& path) {
    // Cleared so that a caller does not read an older error; a failure to encode leaves it 0, an
    // empty path gives ENOENT.
    errno = 0;
    auto png = encodePng(pixels, width, height, stride, false);
    if (png.empty() || path.empty()) {
        errno = path.empty() ? ENOENT : 0;
        return false;
    }
    // The process id keeps two processes that write the same path out of each other's temporary
    // file.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The call stands left of && so that it runs even after an earlier failure; in the same way
    // the file is always closed.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // std::remove may overwrite errno, so the first cause is kept across the clean-up.
        const int why = errno;
        std::remove(temp.c_str());
        errno = why;
    }
    return ok;
}

bool writePng(HBITMAP bitmap, const std::string& path) {
    PixelView v;
    if (!bitmapPixels(bitmap, &v)) return false;
    return writePng(v.pixels, v.width, v.height, v.stride, path);
}

}  // namespace tessaro::gdi
