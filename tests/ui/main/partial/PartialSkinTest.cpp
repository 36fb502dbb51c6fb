// A skin that holds only some of the main screen's bitmaps: the load reports it, keeps
// null handles for the rest, the screen still paints, and the unload frees exactly what
// was loaded.
#include "app/state/MainSkin.h"
#include "platform/gdi/Gdi.h"
#include "ui/main/MainPaint.h"
#include "ui/main/MainScreen.h"

#include <gtest/gtest.h>

namespace {

void paintOnce() {
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 240, 348);
    HGDIOBJ old = SelectObject(hdc, hbm);
    PaintMainScreen(hdc);
    EXPECT_NE(GetPixel(hdc, 2, 262), RGB(0, 0, 0)) << "the background was drawn";
    SelectObject(hdc, old);
    DeleteObject(hbm);
    DeleteDC(hdc);
}

}  // namespace

TEST(PartialSkin, UnloadFreesExactlyTheLoadedBitmaps) {
    // Stock objects come into being at their first use; count from after that.
    DeleteDC(CreateCompatibleDC(nullptr));
    const std::size_t before = tessaro::gdi::liveObjects();
    EXPECT_FALSE(LoadMainBitmaps());
    EXPECT_EQ(tessaro::gdi::liveObjects(), before + 4);
    EXPECT_NE(g_hMainBackground[0], nullptr);
    EXPECT_NE(g_hRecordingDot, nullptr);
    EXPECT_NE(g_hPresetButton[0], nullptr);
    EXPECT_EQ(g_hPresetButton[1], nullptr);
    EXPECT_EQ(g_hFreqTrack, nullptr);

    // The missing images draw nothing; the rest of the frame is drawn.
    paintOnce();
    EXPECT_EQ(tessaro::gdi::liveObjects(), before + 4);

    UnloadMainBitmaps();
    EXPECT_EQ(tessaro::gdi::liveObjects(), before);
    EXPECT_EQ(g_hMainBackground[0], nullptr);
    EXPECT_EQ(g_hRecordingDot, nullptr);
    UnloadMainBitmaps();  // a second unload finds nothing to free
    EXPECT_EQ(tessaro::gdi::liveObjects(), before);
}
