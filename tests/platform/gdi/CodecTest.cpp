// Image files: the skin's BMP forms and RGBA PNG decoded, corrupt files refused, PNGs drawn
// scaled with alpha, screenshots written, and bitmap resources loaded.
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Imaging.h"
#include "platform/resources/Resources.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace tessaro::gdi;
using namespace tessaro::gdi::test;

namespace {

// Finds the fixtures under TESSARO_SOURCE, or under the working directory when that is not set. A
// file that cannot be opened comes back as an empty vector, not as an error.
std::vector<std::uint8_t> fixture(const char* name) {
    const char* root = std::getenv("TESSARO_SOURCE");
    std::filesystem::path p = std::filesystem::path(root ? root : ".") / "tests/platform/gdi/fixtures" / name;
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Whatever the file's form, pixels are expected as 0xAARRGGBB words with the top row first. The
// 24-bit and palette forms carry no alpha and must come out opaque, while fileBitsPerPixel still
// tells the depth the file had.
TEST(Codec, DecodesTheSkinForms) {
    struct Case {
        const char* file;
        int width, height, bits;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"key24.bmp", 3, 2, 24, {0xFFFF0000u, 0xFFFF00FFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFFFFu}},
        {"pal8.bmp", 2, 2, 8, {0xFFFF00FFu, 0xFF0A141Eu, 0xFFC86432u, 0xFF0A141Eu}},
        {"alpha32.bmp", 2, 1, 32, {0xFFFF0000u, 0x80808080u}},  // top-down, premultiplied as stored
        {"rgba2.png", 2, 2, 32, {0xFFFF0000u, 0x00000000u, 0x8000FF00u, 0xFF0000FFu}},  // straight alpha
    };
    for (const auto& k : cases) {
        auto bytes = fixture(k.file);
        ASSERT_FALSE(bytes.empty()) << k.file;
        auto r = decodeImage(bytes);
        ASSERT_TRUE(r.ok) << k.file << ": " << r.error;
        EXPECT_EQ(r.image.width, k.width) << k.file;
        EXPECT_EQ(r.image.height, k.height) << k.file;
        EXPECT_EQ(r.image.fileBitsPerPixel, k.bits) << k.file;
        EXPECT_EQ(r.image.pixels, k.pixels) << k.file;
        // A probe reports the size but must leave the pixels empty.
        auto probe = probeImage(bytes);
        EXPECT_TRUE(probe.ok && probe.image.width == k.width && probe.image.pixels.empty()) << k.file;
    }
}

TEST(Codec, CorruptFilesFailCleanly) {
    auto bmp = fixture("key24.bmp");
    auto pal = fixture("pal8.bmp");
    // Three 24-bit pixels take 9 bytes, padded to 12 per row. Cutting 4 bytes therefore removes
    // the 3 padding bytes and one real colour byte.
    auto shortBmp = std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 4);
    auto hugeBmp = bmp;
    // A BMP keeps its width at bytes 18 to 21, low byte first. The fixture's width of 3 leaves the
    // fourth byte 0, so the result is 0xFFFFFF = 16,777,215.
    hugeBmp[18] = 0xFF, hugeBmp[19] = 0xFF, hugeBmp[20] = 0xFF;  // width of 16 million
    auto badIndex = pal;
    // Two one-byte pixels are padded to a 4-byte row, so the fourth byte from the end is the first
    // pixel of the last stored row. A change to the last two bytes would only touch padding.
    badIndex[pal.size() - 4] = 200;  // palette has 3 entries
    auto rle = bmp;
    rle[30] = 1;  // BI_RLE8
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0}},
        {"truncated PNG", fixture("truncated.png")},
        {"PNG with a bad CRC", fixture("badcrc.png")},
        {"BMP cut short", shortBmp},
        {"BMP too wide", hugeBmp},
        {"palette index out of range", badIndex},
        {"compressed BMP", rle},
    };
    // Each bad input must fail both ways in: decoding gives an error text and no pixels, and
    // drawing returns false with the canvas still in its fill colour.
    for (const auto& k : cases) {
        auto r = decodeImage(k.bytes);
        EXPECT_FALSE(r.ok) << k.what;
        EXPECT_FALSE(r.error.empty()) << k.what;
        EXPECT_TRUE(r.image.pixels.empty()) << k.what;
        Canvas c(4, 4, RGB(7, 7, 7));
        EXPECT_FALSE(drawImageScaled(c.dc(), c.all(), k.bytes)) << k.what;
        EXPECT_EQ(c.countNot(0x070707u, c.all()), 0) << k.what;
    }
}

TEST(Codec, CutAndFlippedFilesNeverReadPastTheirBytes) {
    // Each input lives in a buffer of exactly its size, so the sanitizer builds catch any
    // read beyond it.
    std::uint32_t seed = 12345;
    // The fixed seed gives the same sequence in each run, so a failing input can be reproduced.
    // The unsigned arithmetic wraps at 32 bits by design.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name : {"key24.bmp", "pal8.bmp", "alpha32.bmp", "rgba2.png", "strip153.png"}) {
        auto whole = fixture(name);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            auto cut = std::make_unique<std::uint8_t[]>(n + 1);
            std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
            auto r = decodeImage(std::span<const std::uint8_t>(cut.get(), n));
            // Success is allowed here, but then the pixel count must match the stated size,
            // because whoever draws the image indexes by width and height.
            if (r.ok) {
                EXPECT_EQ(r.image.pixels.size(), static_cast<std::size_t>(r.image.width) * r.image.height);
            }
            // The last letter of the name tells .bmp from .png.
            if (name[std::strlen(name) - 1] == 'p') {
                EXPECT_FALSE(r.ok) << name << " cut to " << n;  // a BMP needs all its rows
            }
        }
        for (int i = 0; i < 300; ++i) {
            auto bytes = whole;
            // Flips one bit at each of three picked positions. Every round starts again from the
            // whole file, so damage does not pile up, and a flip in a colour value may well leave
            // a file that still decodes.
            for (int k = 0; k < 3; ++k) bytes[next() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
            auto r = decodeImage(bytes);
            if (r.ok) {
                EXPECT_EQ(r.image.pixels.size(), static_cast<std::size_t>(r.image.width) * r.image.height);
            }
        }
    }
}

TEST(Codec, PngDrawnScaledFillsTheRectangleWithItsAlpha) {
    auto strip = fixture("strip153.png");
    Canvas c(160, 50, RGB(1, 2, 3));
    ASSERT_TRUE(drawImageScaled(c.dc(), RECT{2, 3, 155, 45}, strip));
    // The right and bottom edges lie outside the rectangle: 155 - 2 = 153 columns and 45 - 3 = 42
    // rows.
    EXPECT_EQ(c.countNot(0x010203u, c.all()), 153 * 42);
    for (int y = 3; y < 45; ++y) {
        EXPECT_EQ(c.rgb(2, y), 0x00FF00u);
        // Canvas column 154 shows strip column 154 - 2 = 152: red 152, green 255 - 152 = 103, blue
        // 152 * 7 = 1064, which keeps 40 in its low byte.
        EXPECT_EQ(c.rgb(154, y), (152u << 16) | (103u << 8) | ((152 * 7) & 255));
    }
    // 2x2 RGBA into 4x4 over grey 100: opaque, transparent, half green, opaque blue.
    Canvas a(4, 4, RGB(100, 100, 100));
    ASSERT_TRUE(drawImageScaled(a.dc(), a.all(), fixture("rgba2.png")));
    EXPECT_EQ(a.rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(a.rgb(3, 0), 0x646464u);
    // The halves round to nearest: 49.8 gives 50, and 128 + 49.8 = 177.8 gives 178. Canvas pixel
    // (0,3) falls in the 2x2 block of source pixel (0,1).
    EXPECT_EQ(a.rgb(0, 3), (50u << 16) | (178u << 8) | 50u);  // 100*127/255 and 255*128/255 + 100*127/255
    EXPECT_EQ(a.rgb(3, 3), 0x0000FFu);
}

// An image drawn at its own size blends each pixel exactly by the straight-alpha formula,
// into a bitmap (alpha kept) and into a window surface (alpha 0), whatever the row's length
// and the clip that cuts it, and the same whether its opaque and partial stretches were
// indexed (as the imaging factory does) or not.
TEST(Codec, PngDrawnAtItsOwnSizeBlendsEveryPixelExactly) {
    // Divides by 255 and rounds to nearest. For 100 * 127 = 12700 it computes 25655 / 510 = 50,
    // where a plain division would cut 49.8 down to 49.
    auto div255 = [](std::uint32_t x) { return (2 * x + 255) / 510; };
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (bool indexed : {false, true})
    for (bool surface : {false, true}) {
        for (int width : {1, 3, 4, 7, 13, 64}) {
            DecodedImage img;
            img.format = ImageFormat::Png;
            img.width = width;
            img.height = 8;
            img.fileBitsPerPixel = 32;
            for (int i = 0; i < width * img.height; ++i) {
                // Alpha 0 and 255 come up at fixed places and the rest is random, so the special
                // cases and the general blend meet within one row. The top byte is used because
                // the low bits of such a generator repeat quickly.
                std::uint32_t a = (i % 5 == 0) ? 0u : (i % 5 == 1) ? 255u : (next() >> 24);
                // Whole rows opaque and transparent, and a long opaque stretch that the
                // clip cuts.
                const int row = i / width, col = i % width;
                if (row == 3 || (row == 6 && col > 1)) a = 255;
                if (row == 5) a = 0;
                // The colour is random even under alpha 0, so a transparent pixel that leaks its
                // colour shows up. The shift leaves 24 bits and keeps the alpha chosen above
                // intact.
                img.pixels.push_back((a << 24) | (next() >> 8));
            }
            if (indexed) {
                // The index must have one entry more than the image has rows, here 9 for 8.
                indexAlpha(img);
                ASSERT_EQ(img.rowRuns.size(), static_cast<std::size_t>(img.height) + 1);
            }
            // The target is 4 columns wider and 2 rows taller than the image. Drawn at (2,1), the
            // image has a margin on all sides that must stay unchanged.
            const int w = width + 4, h = img.height + 2;
            std::vector<std::uint32_t> backing(static_cast<std::size_t>(w) * h);
            // Surface pixels start with alpha 0. Bitmap pixels have the lowest alpha bit set, so
            // their alpha is at least 1.
            for (auto& p : backing) p = surface ? (next() >> 8) : (next() | 0x01000000u);
            // The copy is needed because a bitmap made over the backing store draws straight into
            // it, and the old values would be gone when the expected ones are worked out.
            const std::vector<std::uint32_t> before = backing;
            HBITMAP bm = surface ? createBitmapOver(backing.data(), w, h, w) : makeBitmap(w, h, backing);
            const RECT clip{0, 0, w - 1, h};  // cuts the last column of a wide image
            HDC dc = createSurfaceDC(bm, std::span<const RECT>(&clip, 1));
            const RECT dest{2, 1, 2 + width, 1 + img.height};
            drawDecodedScaled(dc, dest, img);
            PixelView v;
            ASSERT_TRUE(bitmapPixels(bm, &v));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t old = before[static_cast<std::size_t>(y) * w + x], want = old;
                    if (x >= dest.left && x < dest.right && x < clip.right && y >= dest.top && y < dest.bottom) {
                        std::uint32_t s = img.pixels[static_cast<std::size_t>(y - dest.top) * width + (x - dest.left)];
                        std::uint32_t a = s >> 24;
                        // A fully transparent source pixel leaves the old word as it was, alpha
                        // included.
                        if (a != 0) {
                            want = 0;
                            for (int sh : {0, 8, 16})
                                want |= div255(((s >> sh) & 0xFF) * a + ((old >> sh) & 0xFF) * (255 - a)) << sh;
                            // Alpha adds up the same way: source 128 over old alpha 255 gives 128
                            // + 127 = 255. On a surface the top byte stays 0, as want was cleared
                            // before the channels were added.
                            if (!surface) want |= (a + div255((old >> 24) * (255 - a))) << 24;
                        }
                    }
                    // The view is indexed by its own stride, which need not equal the width.
                    EXPECT_EQ(v.pixels[static_cast<std::size_t>(y) * v.stride + x], want)
                        << (surface ? "surface" : "bitmap") << (indexed ? ", indexed" : "") << " width " << width
                        << " at " << x << "," << y;
                }
            DeleteDC(dc);
            DeleteObject(bm);
        }
    }
}

TEST(Codec, ScreenshotRoundTrip) {
    Canvas c(5, 3, RGB(10, 20, 30));
    SetPixel(c.dc(), 4, 2, RGB(250, 0, 5));
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    auto path = std::filesystem::temp_directory_path() / ("gdi-shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(writePng(c.bitmap(), path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Removed before the checks, so that a failed decode leaves nothing behind.
    std::filesystem::remove(path);
    auto r = decodePng(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image.fileBitsPerPixel, 24);
    EXPECT_EQ(r.image.pixels[0], 0xFF0A141Eu);
    // Index 14 is 2 * 5 + 4, the pixel set at (4,2). The file has 24 bits and no alpha, so
    // decoding makes it opaque.
    EXPECT_EQ(r.image.pixels[14], 0xFFFA0005u);
    EXPECT_FALSE(writePng(c.bitmap(), "/nonexistent-dir/x.png"));
}

TEST(Codec, LoadBitmapFromTheProgramsResources) {
    HBITMAP key = LoadBitmapW(nullptr, MAKEINTRESOURCE(1));
    // A resource number may also be written as a string with a # before it, and the program's own
    // module handle finds the same resources as null does.
    HBITMAP pal = LoadBitmapW(GetModuleHandleW(nullptr), L"#2");
    HBITMAP alpha = LoadBitmapW(nullptr, MAKEINTRESOURCE(3));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(pal, nullptr);
    ASSERT_NE(alpha, nullptr);
    BITMAP bm{};
    GetObject(key, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    GetObject(pal, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    GetObject(alpha, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The half-transparent pixel of the 32-bit bitmap blends with what lies beneath.
    Canvas c(2, 1, RGB(0, 0, 200));
    HDC src = CreateCompatibleDC(c.dc());
    HGDIOBJ old = SelectObject(src, alpha);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(c.dc(), 0, 0, 2, 1, src, 0, 0, 2, 1, bf));
    EXPECT_EQ(c.rgb(0, 0), 0xFF0000u);
    // The stored pixel is 0x80808080, premultiplied, so blue is 128 + 200 * 127/255 = 227.6,
    // rounded to 228 = 0xE4. Red and green have nothing beneath them and stay 128.
    EXPECT_EQ(c.rgb(1, 0), 0x8080E4u);
    SelectObject(src, old);
    DeleteDC(src);
    // Missing, corrupt, or another module's: NULL.
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCE(99)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCE(4)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, L"key"), nullptr);
    EXPECT_EQ(LoadBitmapW(reinterpret_cast<HINSTANCE>(0x1234), MAKEINTRESOURCE(1)), nullptr);
    // The caller owns each loaded bitmap and has to delete it.
    for (HBITMAP b : {key, pal, alpha}) EXPECT_TRUE(DeleteObject(b));
}

TEST(Imaging, FactoryStreamAndImageDraw) {
    IImagingFactory* factory = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    auto png = fixture("rgba2.png");
    // Counted before the block is allocated, so that the later comparison covers the block itself.
    std::size_t before = liveLocalBlocks();
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, png.size());
    // A movable block has a usable address only between LocalLock and LocalUnlock.
    std::memcpy(LocalLock(block), png.data(), png.size());
    LocalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block over to the stream, which frees it on its last release; freeing it here
    // as well would be a double free.
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    IImage* image = nullptr;
    ASSERT_EQ(factory->CreateImageFromStream(stream, &image), S_OK);
    ImageInfo info{};
    EXPECT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 2u);
    Canvas c(6, 6, RGB(100, 100, 100));
    RECT r{1, 1, 5, 5};
    EXPECT_EQ(image->Draw(c.dc(), &r, nullptr), S_OK);
    EXPECT_EQ(c.rgb(1, 1), 0xFF0000u);
    EXPECT_EQ(c.rgb(0, 0), 0x646464u);
    EXPECT_EQ(image->Draw(nullptr, &r, nullptr), E_INVALIDARG);
    image->Release();
    stream->Release();
    EXPECT_EQ(liveLocalBlocks(), before);  // the stream freed its block
    // Bytes that are no image: no image object.
    const char junk[] = "not a png at all";
    // The pointer still holds the released image from above, so the null check after this call
    // proves that a failed creation clears its output.
    EXPECT_TRUE(FAILED(factory->CreateImageFromBuffer(junk, sizeof junk, &image)));
    EXPECT_EQ(image, nullptr);
    factory->Release();

    // The switch acts on the whole process. The checks after it are EXPECTs, which carry on after
    // a failure, so imaging is turned on again for later tests either way.
    setImagingAvailable(false);
    EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                               reinterpret_cast<void**>(&factory)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(factory, nullptr);
    setImagingAvailable(true);
}

}  // namespace
