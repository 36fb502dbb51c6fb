// The drawing calls on the main screen's paint path, against memcpy of the same bytes.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageCodec.h"
#include "ui/support/BitmapDraw.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstring>
#include <cwchar>
#include <vector>

using namespace tessaro::gdi;

namespace {

// Times single drawing calls on a 240x348 off-screen frame and sets them beside a plain copy of
// its 334,080 bytes. Frames, fonts and PNG data are prepared before the timed loops, so the loops
// hold little but the call under test. paintSkin supplies the picture: straight into a source
// Frame for the copy and key-colour cases, and by way of skinPng for the PNG cases. The cases
// share no state, so they can be run alone or in any order.
constexpr int kW = 240, kH = 348;

// Owns a memory DC with a bitmap selected into it for its whole life. The bitmap is created from
// the DC, so dc has to stay declared before bitmap: members are initialised in declaration order.
struct Frame {
    Frame(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
        old = SelectObject(dc, bitmap);
    }
    ~Frame() {
        // GDI does not delete a bitmap that is still selected, so the first one goes back in
        // before DeleteObject.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::uint32_t* pixels() const {
        PixelView v;
        bitmapPixels(bitmap, &v);
        return v.pixels;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A skin-like picture: flat bands with soft vertical gradients, a few round shapes with a
// soft edge, and about a tenth of the pixels the key colour.
void paintSkin(std::uint32_t* p, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int band = y / 58;
            // Row 60 is in band 1, two rows down, which gives red 50, green 42 and blue 110. At a
            // height of 348 the last band is 5, so the channels peak at 170, 97 and 190 and none
            // spills into its neighbour.
            std::uint32_t v = 0xFF000000u | ((20 + band * 30) << 16) | ((40 + (y % 58)) << 8) | (90 + band * 20);
            int dx = x % 80 - 40, dy = y % 58 - 29, d2 = dx * dx + dy * dy;
            // Each 80x58 cell holds a disc of radius 20 (400 is 20 squared), and the next test
            // adds a rim about one pixel wide.
            if (d2 < 400) v = 0xFF2080D0u;
            else if (d2 < 440) v = 0xFF6090B0u;
            // Tested last, so the 8x8 key squares also cut through bands and discs.
            if ((x / 8 + y / 8) % 10 == 0) v = 0xFFFF00FFu;
            p[static_cast<std::size_t>(y) * w + x] = v;
        }
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint32_t> a(kW * kH, 1), b(kW * kH, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Memcpy)->Name("memcpy/240x348");

void BM_BitBlt(benchmark::State& state) {
    Frame src(kW, kH), dst(kW, kH);
    paintSkin(src.pixels(), kW, kH);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_BitBlt)->Name("BitBlt/240x348");

// The paint's off-screen frame: made and freed at every paint.
void BM_FrameBitmap(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (auto _ : state) {
        HBITMAP b = CreateCompatibleBitmap(dc, kW, kH);
        HGDIOBJ old = SelectObject(dc, b);
        // The bitmap must leave the DC before it can be deleted, so this select belongs to the
        // cost of each round.
        SelectObject(dc, old);
        DeleteObject(b);
    }
    DeleteDC(dc);
}
BENCHMARK(BM_FrameBitmap)->Name("CreateCompatibleBitmap+DeleteObject/240x348");

// The dialogs clear their whole frame each paint.
void BM_FillRect(benchmark::State& state) {
    Frame dst(kW, kH);
    RECT all{0, 0, kW, kH};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (auto _ : state) {
        FillRect(dst.dc, &all, black);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRect)->Name("FillRect/240x348");

void BM_TransparentImage(benchmark::State& state) {
    Frame src(kW, kH), dst(kW, kH);
    paintSkin(src.pixels(), kW, kH);
    for (auto _ : state) {
        // The key has equal red and blue, so it matches paintSkin's 0xFF00FF although COLORREF
        // stores those two channels the other way round. Source and target sizes are equal, so
        // nothing is stretched.
        TransparentImage(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, RGB(255, 0, 255));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_TransparentImage)->Name("TransparentImage/240x348");

void BM_AlphaBlend(benchmark::State& state) {
    Frame src(56, 38), dst(kW, kH);
    std::uint32_t* p = src.pixels();
    for (int i = 0; i < 56 * 38; ++i) {
        // 7 is odd, so the products run through all 256 alphas in every 256 pixels. Pixel 40 gives
        // 280 & 0xFF = 24, and then red 12, green 8 and blue 6, none above alpha as premultiplied
        // colour requires.
        std::uint32_t a = static_cast<std::uint32_t>(i * 7) & 0xFF;  // every alpha, premultiplied
        p[i] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a / 4);
    }
    // A constant alpha of 255 leaves the blending to each pixel's own alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) {
        AlphaBlend(dst.dc, 5, 2, 56, 38, src.dc, 0, 0, 56, 38, bf);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AlphaBlend)->Name("AlphaBlend/56x38");

void BM_DrawText(benchmark::State& state) {
    Frame dst(kW, kH);
    LOGFONTW lf{};
    lf.lfHeight = 25;
    lf.lfWeight = FW_MEDIUM;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dst.dc, font);
    SetBkMode(dst.dc, TRANSPARENT);
    SetTextColor(dst.dc, RGB(255, 255, 255));
    // Inside the frame, or (as the channel list's rows scrolled away) below it.
    RECT box = state.range(0) ? RECT{65, 140, 175, 170} : RECT{65, 440, 175, 470};
    for (auto _ : state) {
        // DrawTextW takes a writable rectangle, so each round starts from a fresh copy.
        RECT r = box;
        benchmark::DoNotOptimize(DrawTextW(dst.dc, L"107.95 MHz", -1, &r, DT_SINGLELINE | DT_RIGHT));
    }
    SelectObject(dst.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_DrawText)->Name("DrawTextW/107.95 MHz/25px/visible")->Arg(1);
BENCHMARK(BM_DrawText)->Name("DrawTextW/107.95 MHz/25px/clipped")->Arg(0);

std::vector<std::uint8_t> skinPng(int w, int h, int filterChoice) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * h);
    paintSkin(words.data(), w, h);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Turns a 0xAARRGGBB word into the byte order R, G, B, A: 0xFF2080D0 becomes 20 80 D0 FF.
        // Key-coloured pixels get alpha 0 instead, so the PNG carries real transparency.
        rgba[4 * i] = static_cast<std::uint8_t>(words[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(words[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>((words[i] & 0xFFFFFF) == 0xFF00FF ? 0 : 255);
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, filterChoice);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(w);
    ihdr.height = static_cast<std::uint32_t>(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    // SPNG_FMT_PNG means the input already has the layout set in ihdr, so its length must be
    // exactly w * h * 4. FINALIZE also writes the closing chunk.
    spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t len = 0;
    int err = 0;
    auto* buf = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
    std::vector<std::uint8_t> png(buf, buf + len);
    // The encoder hands this buffer over to the caller, so it is freed here, after the copy.
    std::free(buf);
    spng_ctx_free(ctx);
    return png;
}

void BM_PngDecode(benchmark::State& state) {
    auto png = skinPng(kW, kH, static_cast<int>(state.range(0)));
    // Checked once before timing, so that a failing decode is not reported as a fast one.
    if (!decodePng(png).ok) state.SkipWithError("fixture did not decode");
    for (auto _ : state) benchmark::DoNotOptimize(decodePng(png));
    state.SetLabel(std::to_string(png.size()) + " bytes");
}
BENCHMARK(BM_PngDecode)->Name("PngDecode/240x348/None")->Arg(SPNG_FILTER_CHOICE_NONE);
BENCHMARK(BM_PngDecode)->Name("PngDecode/240x348/Paeth")->Arg(SPNG_FILTER_CHOICE_PAETH);

// What one DrawResource of the title button costs: decode and draw a 56x38 PNG.
void BM_DrawPngScaled(benchmark::State& state) {
    Frame dst(kW, kH);
    auto png = skinPng(56, 38, SPNG_FILTER_CHOICE_NONE);
    // 61 - 5 by 40 - 2 is 56x38, the size of the PNG itself.
    RECT r{5, 2, 61, 40};
    for (auto _ : state) benchmark::DoNotOptimize(drawImageScaled(dst.dc, r, png));
}
BENCHMARK(BM_DrawPngScaled)->Name("DrawPngScaled/56x38");

// One row's delete button in the channel list: a 32-bit bitmap resource loaded, blended
// and freed. Rows scrolled out of the frame still pay for the load.
void BM_AlphaBlendBitmap(benchmark::State& state) {
    Frame dst(kW, kH);
    int y = state.range(0) ? 100 : 400;  // inside the frame, or below it
    for (auto _ : state) AlphaBlendBitmap(dst.dc, 180, y, 364, nullptr);
}
BENCHMARK(BM_AlphaBlendBitmap)->Name("AlphaBlendBitmap/53x49/visible")->Arg(1);
BENCHMARK(BM_AlphaBlendBitmap)->Name("AlphaBlendBitmap/53x49/clipped")->Arg(0);

}  // namespace

BENCHMARK_MAIN();
