// Image files: BMP (24-bit, 8-bit with a palette, 32-bit with alpha) and PNG decoded into
// 32-bit pixels, bitmaps made from them, and PNG files written from pixels (screenshots).
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaro::gdi {

enum class ImageFormat { Bmp, Png };

// A decoded image: pixels 0xAARRGGBB, top row first, width * height words.
// For BMP the words are the file's colours (alpha 0xFF unless the file is 32-bit, whose
// alpha and premultiplied colours are kept as stored). For PNG the alpha is straight
// (not premultiplied), as PNG stores it.
struct DecodedImage {
    ImageFormat format = ImageFormat::Bmp;
    int width = 0;
    int height = 0;
    int fileBitsPerPixel = 0;  // BMP: 8, 24 or 32; PNG: bit depth times channels (32 for RGBA)
    std::vector<std::uint32_t> pixels;
    // Of a PNG drawn again and again (indexAlpha): each row's long stretches of opaque
    // pixels and the stretches to blend, left to right; long transparent stretches lie
    // between. A skin image is mostly opaque, so drawing it at its own size copies most
    // pixels and blends only its edges. Runs of row y are runs[rowRuns[y]] up to runs[rowRuns[y + 1]].
    struct AlphaRun {
        std::uint16_t start = 0;
        std::uint16_t length = 0;
        bool opaque = false;
    };
    std::vector<AlphaRun> runs;
    std::vector<std::uint32_t> rowRuns;  // height + 1 entries once indexed, else empty
};

struct DecodeResult {
    bool ok = false;
    std::string error;  // why decoding failed; empty on success
    DecodedImage image;
};

// Recognises the format by its signature. Truncated, corrupt or oversized files (more than
// 4096 pixels a side) fail with a reason and no pixels.
DecodeResult decodeImage(std::span<const std::uint8_t> bytes);
DecodeResult decodeBmp(std::span<const std::uint8_t> bytes);
DecodeResult decodePng(std::span<const std::uint8_t> bytes);
// Format, size and depth from the header alone (no pixels); fails like decodeImage on a
// header that is not an image.
DecodeResult probeImage(std::span<const std::uint8_t> bytes);

// A bitmap holding a decoded image; GetObject reports the file's bits per pixel for a BMP
// and 32 for a PNG. PNG pixels are premultiplied on the way in, so that the bitmap can be
// drawn with AlphaBlend. NULL when the image is empty. The rvalue form takes the pixels
// over without a copy.
HBITMAP createBitmapFromImage(const DecodedImage& image);
HBITMAP createBitmapFromImage(DecodedImage&& image);

// Draws an encoded PNG (or BMP) scaled to fill dest exactly (nearest pixel), blended over
// what is there by its alpha (straight for PNG, premultiplied for BMP). False, with
// nothing drawn, when the bytes do not decode.
bool drawImageScaled(HDC hdc, const RECT& dest, std::span<const std::uint8_t> bytes);
void drawDecodedScaled(HDC hdc, const RECT& dest, const DecodedImage& image);
// Fills image.runs and image.rowRuns for a PNG (nothing for a BMP): worth it for an image
// that will be drawn more than once.
void indexAlpha(DecodedImage& image);

// Writes an 8-bit RGB PNG (alpha dropped) of the pixels; path is a host path. The file is
// written to a temporary name beside it and renamed, so a reader never sees half a file.
// On failure errno says why (0 when the pixels could not be encoded).
bool writePng(const std::uint32_t* pixels, int width, int height, int stride, const std::string& path);
bool writePng(HBITMAP bitmap, const std::string& path);

// Encodes the pixels as PNG bytes (RGBA when withAlpha, else RGB).
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height, int stride,
                                    bool withAlpha);

}  // namespace tessaro::gdi
