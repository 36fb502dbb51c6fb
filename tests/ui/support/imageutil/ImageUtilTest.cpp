// Resource image drawing: PNG resources through CImageUtil, and the three bitmap helpers,
// checked on the pixels of a real frame and on the debug lines written.
#include "platform/gdi/Imaging.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/resources/Resources.h"
#include "tests/platform/gdi/Canvas.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/ImageUtil.h"

#include <gtest/gtest.h>

using namespace tessaro::gdi;
using namespace tessaro::gdi::test;

namespace {

class ImageUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        tessaro::kernel::setDebugCapture(true);
        // CImageUtil is a singleton. Getting it here, before the captured output is cleared, keeps
        // lines written by its first construction out of the tests' logs.
        CImageUtil::GetInstance()->m_hInstance = GetModuleHandleW(nullptr);
        tessaro::kernel::clearCapturedDebugOutput();
    }
    void TearDown() override { tessaro::kernel::setDebugCapture(false); }
    std::wstring log() const { return tessaro::kernel::capturedDebugOutput(); }
};

TEST_F(ImageUtilTest, PngIsScaledToFillTheRectangleExactly) {
    Canvas c(160, 50, RGB(1, 2, 3));
    // Counted after the canvas exists, so its own objects are part of the baseline.
    std::size_t blocks = liveLocalBlocks(), objects = liveObjects();
    EXPECT_EQ(CImageUtil::GetInstance()->DrawResource(c.dc(), RECT{3, 4, 156, 46}, 11), S_OK);
    // 156 - 3 = 153 columns by 46 - 4 = 42 rows, as right and bottom are exclusive. The same count
    // over the whole canvas and over the rectangle shows that the fill is complete and nothing
    // spilled outside.
    EXPECT_EQ(c.countNot(0x010203u, c.all()), 153 * 42);
    EXPECT_EQ(c.countNot(0x010203u, RECT{3, 4, 156, 46}), 153 * 42);
    // Drawn again from scratch, same pixels; nothing is left behind.
    EXPECT_EQ(CImageUtil::GetInstance()->DrawResource(c.dc(), RECT{3, 4, 156, 46}, 11), S_OK);
    EXPECT_EQ(liveLocalBlocks(), blocks);
    EXPECT_EQ(liveObjects(), objects);
    EXPECT_EQ(log(), L"");
    // Its alpha: the transparent quarter leaves the frame as it was.
    Canvas a(4, 4, RGB(100, 100, 100));
    EXPECT_EQ(CImageUtil::GetInstance()->DrawResource(a.dc(), a.all(), 10), S_OK);
    EXPECT_EQ(a.rgb(0, 0), 0xFF0000u);
    // 0x646464 is the canvas colour, 100 in each channel.
    EXPECT_EQ(a.rgb(3, 0), 0x646464u);
}

TEST_F(ImageUtilTest, FailuresAreLoggedAndDrawNothing) {
    // The cases fail at successive stages: 254 and 20 at the resource lookup, 13 when the image is
    // created from the stream, 12 when it is drawn. Resource 20 does exist, as a bitmap that a
    // later test blends, but the lookup here asks for another resource type.
    struct Case {
        WORD id;
        HRESULT hr;
        const wchar_t* line;
    } cases[] = {
        {254, E_FAIL, L"[TESSARO APP][CImageUtil::LoadResourceImage] FindResource failed. [254] error code: [1814]\r\n"},
        {20, E_FAIL, L"[TESSARO APP][CImageUtil::LoadResourceImage] FindResource failed. [20] error code: [1814]\r\n"},
        {13, E_FAIL, L"[TESSARO APP][CImageUtil::DrawResource] CreateImageFromStream failed. 80004005\r\n"},
        {12, E_FAIL, L"[TESSARO APP][CImageUtil::DrawResource] Draw failed. 80004005\r\n"},
    };
    std::size_t blocks = liveLocalBlocks();
    for (const auto& k : cases) {
        tessaro::kernel::clearCapturedDebugOutput();
        Canvas c(8, 8, RGB(5, 5, 5));
        EXPECT_EQ(CImageUtil::GetInstance()->DrawResource(c.dc(), c.all(), k.id), k.hr) << k.id;
        EXPECT_EQ(log(), k.line);
        EXPECT_EQ(c.countNot(0x050505u, c.all()), 0) << k.id;
    }
    EXPECT_EQ(liveLocalBlocks(), blocks);
    // Starts as a non-null dummy so that the check below proves the failing call itself writes
    // null.
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(CImageUtil::GetInstance()->LoadResourceImage(999, &stream), E_FAIL);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(ImageUtilTest, DrawBitmapWithAndWithoutTheKey) {
    HBITMAP key = LoadBitmapW(nullptr, MAKEINTRESOURCE(21));  // red key green / key blue white
    ASSERT_NE(key, nullptr);
    Canvas on(5, 4, RGB(9, 9, 9)), off(5, 4, RGB(9, 9, 9));
    Canvas s(6, 4, RGB(9, 9, 9)), n(5, 4, RGB(9, 9, 9));
    std::size_t objects = liveObjects();
    // Drawn three times over: with the key colour left out, repeated draws must give the same
    // pixels and must not use up the bitmap.
    for (int i = 0; i < 3; ++i) DrawBitmap(on.dc(), 1, 1, key, TRUE);
    DrawBitmap(off.dc(), 1, 1, key, FALSE);
    // The bitmap is 3 by 2 and drawn at 1, 1, so its key pixels land on (2, 1) and (1, 2). With
    // the key they keep the canvas grey, without it they show magenta.
    EXPECT_EQ(on.rgb(2, 1), 0x090909u);
    EXPECT_EQ(on.rgb(1, 2), 0x090909u);
    EXPECT_EQ(off.rgb(2, 1), 0xFF00FFu);
    EXPECT_EQ(off.rgb(1, 2), 0xFF00FFu);
    for (auto* c : {&on, &off}) {
        EXPECT_EQ(c->rgb(1, 1), 0xFF0000u);
        EXPECT_EQ(c->rgb(3, 2), 0xFFFFFFu);
        EXPECT_EQ(c->countNot(0x090909u, RECT{0, 0, 5, 1}), 0);
        EXPECT_EQ(c->countNot(0x090909u, RECT{4, 0, 5, 4}), 0);
    }
    // Still the caller's, still valid; nothing leaked by the draws.
    BITMAP bm{};
    EXPECT_EQ(GetObject(key, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(liveObjects(), objects);
    // Stretched: the whole bitmap into 6x4, opaque; the stretch mode is left alone.
    SetStretchBltMode(s.dc(), COLORONCOLOR);
    StretchBitmap(s.dc(), 0, 0, 6, 4, key);
    EXPECT_EQ(GetStretchBltMode(s.dc()), COLORONCOLOR);
    EXPECT_EQ(s.rgb(0, 0), 0xFF0000u);
    // Each source pixel covers 2 by 2 here, so (3, 1) comes from source pixel (1, 0), a key pixel,
    // and is drawn as magenta because stretching is opaque.
    EXPECT_EQ(s.rgb(3, 1), 0xFF00FFu);
    EXPECT_EQ(s.rgb(5, 3), 0xFFFFFFu);
    // From here on key is a dead handle, which the calls below pass on purpose.
    DeleteObject(key);
    // A null or freed bitmap draws nothing.
    DrawBitmap(n.dc(), 0, 0, nullptr, TRUE);
    DrawBitmap(n.dc(), 0, 0, key, FALSE);
    StretchBitmap(n.dc(), 0, 0, 5, 4, key);
    EXPECT_EQ(n.countNot(0x090909u, n.all()), 0);
    // One less than the baseline, which was counted while key was still alive.
    EXPECT_EQ(liveObjects(), objects - 1);
}

TEST_F(ImageUtilTest, AlphaBlendBitmapBlendsAndFreesItsBitmap) {
    Canvas c(4, 2, RGB(0, 0, 200));
    std::size_t objects = liveObjects();
    AlphaBlendBitmap(c.dc(), 1, 1, 20, GetModuleHandleW(nullptr));  // opaque red, half white
    EXPECT_EQ(c.rgb(1, 1), 0xFF0000u);
    // Half white over blue 200: red and green become 128, 0x80, and blue becomes 128 + 100 = 228,
    // 0xE4.
    EXPECT_EQ(c.rgb(2, 1), 0x8080E4u);
    EXPECT_EQ(c.countNot(0x0000C8u, RECT{0, 0, 4, 1}), 0);
    EXPECT_EQ(liveObjects(), objects);
    // A resource that does not exist leaves the canvas as it was.
    AlphaBlendBitmap(c.dc(), 0, 0, 999, nullptr);
    EXPECT_EQ(c.countNot(0x0000C8u, RECT{0, 0, 4, 1}), 0);
}

}  // namespace
