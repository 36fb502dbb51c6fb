// Blits, fills, lines and clipping, checked on the pixels of real bitmaps.
#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessaro::gdi;
using namespace tessaro::gdi::test;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kKey = 0xFFFF00FFu;
constexpr std::uint32_t kGrey = 0x404040u;

// A 3x2 source: red key green / key blue white.
HBITMAP keyedSource() { return makeBitmap(3, 2, {kRed, kKey, kGreen, kKey, kBlue, 0xFFFFFFFFu}); }

struct Source {
    explicit Source(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
    ~Source() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

TEST(Blit, BitBltCopiesAndClipsAtBothBitmapEdges) {
    Canvas c(4, 4, RGB(0x40, 0x40, 0x40));
    Source s(keyedSource());
    // Destination starts left of and above the canvas; source reaches past its right edge.
    ASSERT_TRUE(BitBlt(c.dc(), -1, -1, 5, 5, s.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(c.rgb(0, 0), 0x0000FFu);      // source (1,1) blue
    EXPECT_EQ(c.rgb(1, 0), 0xFFFFFFu);      // source (2,1)
    EXPECT_EQ(c.rgb(2, 0), kGrey);          // source column 3 does not exist
    EXPECT_EQ(c.rgb(0, 1), kGrey);          // source row 2 does not exist
    EXPECT_EQ(c.word(0, 0) >> 24, 0xFFu);   // alpha travels with the copy
    // A copy at an offset into the source.
    ASSERT_TRUE(BitBlt(c.dc(), 2, 2, 2, 2, s.dc, 1, 0, SRCCOPY));
    EXPECT_EQ(c.rgb(2, 2), 0xFF00FFu);
    EXPECT_EQ(c.rgb(3, 2), 0x00FF00u);
    EXPECT_EQ(c.rgb(2, 3), 0x0000FFu);
    EXPECT_EQ(c.rgb(3, 3), 0xFFFFFFu);
}

// A new bitmap is opaque black to whatever first touches it: a read, a copy out of it, a
// copy or fill over part of it, or a copy or fill over all of it (which leaves nothing of
// the black).
TEST(Blit, ANewBitmapIsOpaqueBlackToWhateverTouchesItFirst) {
    const std::vector<std::uint32_t> pattern{kRed, kGreen, kBlue, kKey, kRed, kGreen};  // 3x2
    enum class First { GetPixel, Pixels, GetObjectBits, CopiedFrom, PartCopy, WholeCopy, PartFill, WholeFill };
    for (First first : {First::GetPixel, First::Pixels, First::GetObjectBits, First::CopiedFrom, First::PartCopy,
                        First::WholeCopy, First::PartFill, First::WholeFill}) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bm = CreateCompatibleBitmap(dc, 3, 2);
        HGDIOBJ old = SelectObject(dc, bm);
        Source s(makeBitmap(3, 2, pattern));
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        std::vector<std::uint32_t> want(6, 0xFF000000u);
        switch (first) {
        case First::GetPixel: EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0)); break;
        case First::Pixels: break;
        case First::GetObjectBits: {
            BITMAP info{};
            ASSERT_EQ(GetObjectW(bm, sizeof info, &info), static_cast<int>(sizeof info));
            EXPECT_EQ(static_cast<const std::uint32_t*>(info.bmBits)[5], 0xFF000000u);
            break;
        }
        case First::CopiedFrom: {
            ASSERT_TRUE(BitBlt(s.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY));
            EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(0, 0, 0));
            break;
        }
        case First::PartCopy:
            ASSERT_TRUE(BitBlt(dc, 0, 1, 3, 1, s.dc, 0, 0, SRCCOPY));
            want = {0xFF000000u, 0xFF000000u, 0xFF000000u, kRed, kGreen, kBlue};
            break;
        case First::WholeCopy:
            ASSERT_TRUE(BitBlt(dc, 0, 0, 3, 2, s.dc, 0, 0, SRCCOPY));
            want = pattern;
            break;
        case First::PartFill: {
            RECT r{1, 0, 3, 1};
            FillRect(dc, &r, green);
            want = {0xFF000000u, kGreen, kGreen, 0xFF000000u, 0xFF000000u, 0xFF000000u};
            break;
        }
        case First::WholeFill: {
            RECT r{0, 0, 3, 2};
            FillRect(dc, &r, green);
            want.assign(6, kGreen);
            break;
        }
        }
        PixelView v;
        ASSERT_TRUE(bitmapPixels(bm, &v));
        std::vector<std::uint32_t> got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) got.push_back(v.pixels[static_cast<std::size_t>(y) * v.stride + x]);
        EXPECT_EQ(got, want) << "first touched by case " << static_cast<int>(first);
        DeleteObject(green);
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
}

TEST(Blit, TransparentImageLeavesExactlyTheKeyPixels) {
    Canvas c(6, 4, RGB(0x40, 0x40, 0x40));
    HBITMAP src = makeBitmap(3, 2, {kRed, kKey, 0xFFFE00FFu, kKey, kBlue, 0xFFFF01FFu});
    Source s(src);
    ASSERT_TRUE(TransparentImage(c.dc(), 0, 0, 3, 2, s.dc, 0, 0, 3, 2, RGB(255, 0, 255)));
    EXPECT_EQ(c.rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(c.rgb(1, 0), kGrey);      // key: untouched
    EXPECT_EQ(c.rgb(2, 0), 0xFE00FFu);  // one off the key: painted
    EXPECT_EQ(c.rgb(0, 1), kGrey);
    EXPECT_EQ(c.rgb(1, 1), 0x0000FFu);
    EXPECT_EQ(c.rgb(2, 1), 0xFF01FFu);
    // Stretched to double size: each source pixel becomes a 2x2 block, keys still skipped.
    Canvas big(6, 4, RGB(0x40, 0x40, 0x40));
    ASSERT_TRUE(TransparentImage(big.dc(), 0, 0, 6, 4, s.bitmap, 0, 0, 3, 2, RGB(255, 0, 255)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.rgb(x, y), c.rgb(x / 2, y / 2)) << x << "," << y;
}

TEST(Blit, StretchBltFillsTheWholeRectangle) {
    std::vector<std::uint32_t> strip(153);
    for (int x = 0; x < 153; ++x) strip[x] = 0xFF000000u | (x << 16) | ((255 - x) << 8);
    Source s(makeBitmap(153, 1, strip));
    Canvas c(160, 50, RGB(0x40, 0x40, 0x40));
    SetStretchBltMode(c.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(c.dc(), 3, 4, 153, 42, s.dc, 0, 0, 153, 1, SRCCOPY));
    EXPECT_EQ(GetStretchBltMode(c.dc()), COLORONCOLOR);
    for (int y = 4; y < 46; ++y)
        for (int x = 0; x < 153; ++x) ASSERT_EQ(c.rgb(x + 3, y), strip[x] & 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(c.countNot(kGrey, c.all()), 153 * 42);
    // Shrinking picks whole source pixels: 4 columns into 2 take columns 1 and 3.
    Source four(makeBitmap(4, 1, {kRed, kGreen, kBlue, kKey}));
    ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 2, 1, four.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(c.rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(c.rgb(1, 0), 0xFF00FFu);
}

TEST(Blit, AlphaBlendPerPixelAndConstantAlpha) {
    // Premultiplied: opaque red, white at half (128), transparent, blue at quarter (64).
    Source s(makeBitmap(4, 1, {kRed, 0x80808080u, 0x00000000u, 0x40000040u}));
    Canvas c(4, 2, RGB(0, 200, 0));
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(c.dc(), 0, 0, 4, 1, s.dc, 0, 0, 4, 1, perPixel));
    EXPECT_EQ(c.rgb(0, 0), 0xFF0000u);
    // 128 + 0 * 127/255 ; 128 + 200 * 127/255 = 128 + 99.6
    EXPECT_EQ(c.rgb(1, 0), 0x80E480u);
    EXPECT_EQ(c.rgb(2, 0), 0x00C800u);
    // blue 64, green 200 * 191/255 = 149.8
    EXPECT_EQ(c.rgb(3, 0), 0x009640u);
    // No per-pixel alpha, constant 51 (20%): d = 0.2 s + 0.8 d.
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 51, 0};
    ASSERT_TRUE(AlphaBlend(c.dc(), 0, 1, 1, 1, s.dc, 0, 0, 1, 1, constant));
    EXPECT_EQ(c.rgb(0, 1), 0x33A000u);  // red 51, green 160
    // A colour brighter than its alpha (not validly premultiplied) saturates instead of
    // spilling into the next channel.
    Source bad(makeBitmap(1, 1, {0x80FF0000u}));
    Canvas w(1, 1, RGB(255, 255, 255));
    ASSERT_TRUE(AlphaBlend(w.dc(), 0, 0, 1, 1, bad.dc, 0, 0, 1, 1, perPixel));
    EXPECT_EQ(w.rgb(0, 0), 0xFF7F7Fu);
}

TEST(Blit, FillRectAndLinesWithTheirEndPointsAndEdges) {
    Canvas c(10, 10, RGB(0, 0, 0));
    RECT r{2, 2, 5, 4};
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    EXPECT_EQ(FillRect(c.dc(), &r, b), 1);
    RECT box;
    EXPECT_EQ(c.countNot(0, c.all(), &box), 6);
    EXPECT_TRUE(EqualRect(&box, &r));  // right and bottom edges are outside
    EXPECT_EQ(FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    DeleteObject(b);

    Canvas l(10, 10, RGB(0, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(118, 118, 118));
    HGDIOBJ oldPen = SelectObject(l.dc(), pen);
    MoveToEx(l.dc(), 1, 1, nullptr);
    LineTo(l.dc(), 6, 1);  // horizontal: x 1..5
    MoveToEx(l.dc(), 8, 8, nullptr);
    LineTo(l.dc(), 8, 3);  // vertical upward: y 8..4
    MoveToEx(l.dc(), 0, 9, nullptr);
    LineTo(l.dc(), 3, 6);  // diagonal: (0,9) (1,8) (2,7)
    EXPECT_EQ(l.countNot(0, RECT{0, 1, 10, 2}, &box), 5);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(l.countNot(0, RECT{8, 0, 9, 10}, &box), 5);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.bottom, 9);
    EXPECT_EQ(l.rgb(2, 7), 0x767676u);
    EXPECT_EQ(l.rgb(3, 6), 0u);
    POINT was;
    MoveToEx(l.dc(), 0, 0, &was);
    EXPECT_EQ(was.x, 3);
    EXPECT_EQ(was.y, 6);
    // Rectangle: pen outline on the edges inside the box, brush within.
    Canvas q(6, 6, RGB(0, 0, 0));
    SelectObject(q.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(q.dc(), GetStockObject(WHITE_BRUSH));
    Rectangle(q.dc(), 1, 1, 5, 5);
    EXPECT_EQ(q.countNot(0, q.all(), &box), 16);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(q.rgb(1, 1), 0x767676u);
    EXPECT_EQ(q.rgb(4, 4), 0x767676u);
    EXPECT_EQ(q.rgb(2, 2), 0xFFFFFFu);
    SelectObject(q.dc(), oldBrush);
    SelectObject(q.dc(), GetStockObject(BLACK_PEN));
    SelectObject(l.dc(), oldPen);
    DeleteObject(pen);
}

TEST(Blit, SurfaceDcClipsToItsRectanglesAndKeepsAlphaZero) {
    std::vector<std::uint32_t> pixels(8 * 4, 0x00111111u);
    HBITMAP surface = createBitmapOver(pixels.data(), 8, 4, 8);
    // Two overlapping clip rectangles: a blend through them must touch each pixel once.
    RECT clip[2] = {{0, 0, 4, 4}, {2, 0, 6, 2}};
    HDC dc = createSurfaceDC(surface, clip);
    ASSERT_NE(dc, nullptr);
    Source half(makeBitmap(1, 1, {0x80808080u}));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dc, 0, 0, 8, 4, half.dc, 0, 0, 1, 1, bf));
    std::uint32_t once = 0x808080u + ((0x11 * 127 + 127) / 255) * 0x010101u;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x < 4 || (x < 6 && y < 2);
            EXPECT_EQ(pixels[y * 8 + x], inside ? once : 0x00111111u) << x << "," << y;
        }
    // Opaque drawing on a surface writes 0x00RRGGBB; the DC's origin shifts everything.
    DeleteDC(dc);
    dc = createSurfaceDC(surface, {}, POINT{4, 2});
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(pixels[2 * 8 + 4], 0x00FFFFFFu);
    EXPECT_EQ(pixels[1 * 8 + 4], once);
    EXPECT_EQ(pixels[3 * 8 + 7], 0x00FFFFFFu);
    // IntersectClipRect narrows in DC coordinates; SelectClipRgn(NULL) restores.
    IntersectClipRect(dc, 0, 0, 1, 1);
    RECT clipBox;
    EXPECT_EQ(GetClipBox(dc, &clipBox), SIMPLEREGION);
    EXPECT_EQ(clipBox.right, 1);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetClipBox(dc, &clipBox), SIMPLEREGION);
    EXPECT_EQ(clipBox.right, 4);
    DeleteDC(dc);
    DeleteObject(surface);
}

TEST(Objects, SelectGetObjectDeleteAndBadHandles) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, 7, 5);
    BITMAP bm{};
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    HGDIOBJ stock = SelectObject(dc, b);
    ASSERT_NE(stock, nullptr);  // the 1x1 bitmap every memory DC starts with
    EXPECT_EQ(SelectObject(dc, stock), b);
    EXPECT_EQ(SelectObject(dc, b), stock);
    // Deleted while selected: the DC still draws into it until it is selected out.
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObject(b, sizeof bm, &bm), 0);
    RECT r{0, 0, 7, 5};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 7, 4), CLR_INVALID);
    SelectObject(dc, stock);
    // Stock objects survive DeleteObject.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    // Null and stale handles fail quietly and draw nothing.
    Canvas c(2, 2, RGB(1, 2, 3));
    EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 2, 2, reinterpret_cast<HDC>(b), 0, 0, SRCCOPY));
    EXPECT_FALSE(TransparentImage(c.dc(), 0, 0, 2, 2, b, 0, 0, 2, 2, 0));
    EXPECT_EQ(FillRect(c.dc(), &r, nullptr), 0);
    EXPECT_EQ(SelectObject(c.dc(), b), nullptr);
    EXPECT_EQ(c.countNot(0x010203u, c.all()), 0);
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST(Objects, WorkerMayCreateAndDeleteWhilePainting) {
    Canvas c(64, 64, RGB(0, 0, 0));
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) {
            HBRUSH b = CreateSolidBrush(RGB(1, 1, 1));
            HBITMAP bm = CreateCompatibleBitmap(nullptr, 8, 8);
            DeleteObject(b);
            DeleteObject(bm);
        }
    });
    Source s(makeBitmap(1, 1, {kBlue}));
    for (int i = 0; i < 2000; ++i) StretchBlt(c.dc(), 0, 0, 64, 64, s.dc, 0, 0, 1, 1, SRCCOPY);
    stop = true;
    worker.join();
    EXPECT_EQ(c.countNot(0x0000FFu, c.all()), 0);
}

}  // namespace
