// The main screen's paint, looked at pixel by pixel: the frequency text, the volume bar's
// segments and bubble at both ends of the scale, the delete and add marks, the station
// name kept inside its box, both orientations without a reload, and a paint that frees
// everything it makes.
#include "MainScreenFixture.h"

#include "app/state/MainLayout.h"
#include "app/state/MainSkin.h"
#include "recording/Recorder.h"
#include "ui/main/FrequencyText.h"
#include "ui/main/MainPaint.h"
#include "ui/main/MainScreen.h"
#include "ui/support/ImageUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

using mainscreen::MainScreenTest;

namespace {

// A copy of a painted bitmap that outlives its GDI objects. Rows are packed with no padding, so
// pixel (x, y) sits at y * width + x. A frame whose bitmap could not be read keeps zero size and
// no pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The top byte is masked off so that comparisons see the 24 colour bits alone. The index is
    // unchecked: x and y must lie inside the frame.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
};

// One paint of the screen as it is now, read back.
Frame paint() {
    // The bitmap takes the client size of the current orientation, so a test that changes
    // g_nDisplayMode gets a frame of the other size from its next call. A mode other than 1 counts
    // as portrait.
    const SIZE sz = g_szMainClient[g_nDisplayMode == 1 ? 1 : 0];
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, sz.cx, sz.cy);
    HGDIOBJ old = SelectObject(hdc, hbm);
    PaintMainScreen(hdc);
    Frame f;
    tessaro::gdi::PixelView view;
    if (tessaro::gdi::bitmapPixels(hbm, &view)) {
        f.width = view.width;
        f.height = view.height;
        // Copied row by row because the bitmap's stride may be larger than its width, while
        // Frame::at() steps by width.
        for (int y = 0; y < view.height; ++y)
            f.pixels.insert(f.pixels.end(), view.pixels + y * view.stride, view.pixels + y * view.stride + view.width);
    }
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete an object
    // that is still selected. The live object count in PaintFreesEverythingItMakes depends on this
    // order.
    SelectObject(hdc, old);
    DeleteObject(hbm);
    DeleteDC(hdc);
    return f;
}

// Reads the expected colour straight from a skin bitmap, masked like Frame::at() so that the two
// compare equal. An unreadable bitmap yields 0, the same value as black.
std::uint32_t bitmapPixel(HBITMAP hbm, int x, int y) {
    tessaro::gdi::PixelView view;
    if (!tessaro::gdi::bitmapPixels(hbm, &view)) return 0;
    return view.pixels[y * view.stride + x] & 0xFFFFFF;
}

// Pixels that differ between two frames, and their bounding box.
struct Difference {
    int count = 0;
    // Starts inside out so that the first differing pixel sets all four sides. Right and bottom
    // are exclusive: one pixel at (5, 7) gives {5, 7, 6, 8}. With no difference the box stays
    // inverted and passes inside() for an ordinary rectangle, so callers look at count as well.
    RECT box{10000, 10000, -1, -1};
};
// The scan runs over the size of a, so both frames must come from the same orientation. Two paints
// around a single state change then show which part of the screen that state touches.
Difference compare(const Frame& a, const Frame& b, const RECT* pMask = nullptr) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (pMask && PtInRect(pMask, POINT{x, y})) continue;
            if (a.at(x, y) == b.at(x, y)) continue;
            ++d.count;
            d.box.left = std::min<LONG>(d.box.left, x);
            d.box.top = std::min<LONG>(d.box.top, y);
            d.box.right = std::max<LONG>(d.box.right, x + 1);
            d.box.bottom = std::max<LONG>(d.box.bottom, y + 1);
        }
    return d;
}

// Shared edges count as inside, which suits the exclusive right and bottom of both rectangles.
bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class MainPaintTest : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        CImageUtil::GetInstance()->m_hInstance = nullptr;
        // A failed assertion here ends SetUp, and gtest then skips the test body, so no test
        // paints with a half-loaded skin.
        ASSERT_TRUE(LoadMainBitmaps());
        CreateMainFonts();
        // The base fixture does not reset the recording state. It is a global, and a value left at
        // 2 would put the recording time into every frame.
        g_Recording.nRecordingStatus = 0;
    }
    void TearDown() override {
        // The skin and fonts go before the base fixture takes the device folder away, in the
        // reverse of the order in SetUp.
        UnloadMainBitmaps();
        DeleteMainFonts();
        MainScreenTest::TearDown();
    }

    // Sum of the positions the seek worker reads. It gives those reads a visible use; its value is
    // not checked.
    std::atomic<long long> positionsRead_{0};
};

}  // namespace

TEST(FrequencyText, OneOrTwoDecimalsByTheBandStep) {
    struct Case {
        DWORD dwFrequency;
        DWORD dwStep;
        const wchar_t* text;
    };
    // Frequencies are in hundredths of a MHz. A step of 1 needs both decimals, steps of 10 and 20
    // need one: 8750 becomes 87.50 or 87.5. The trailing space is part of the text, and 8805
    // checks that the zero in 88.05 is kept.
    for (Case c : {Case{10800, 10, L"108.0 "}, Case{8750, 1, L"87.50 "}, Case{8750, 10, L"87.5 "},
                   Case{8750, 20, L"87.5 "}, Case{10795, 1, L"107.95 "}, Case{9000, 20, L"90.0 "},
                   Case{8805, 1, L"88.05 "}}) {
        WCHAR sz[16];
        FormatFrequencyForStep(c.dwFrequency, c.dwStep, sz);
        EXPECT_STREQ(sz, c.text) << c.dwFrequency << " step " << c.dwStep;
    }
}

TEST_F(MainPaintTest, VolumeBarSegmentsAndBubbleAtBothEnds) {
    struct Case {
        int nMode;
        LONG lLevel;
        std::vector<int> segmentTops;  // middle/low segments, then the top one last for 5
        int nBubbleTop;
    };
    // Tops run from the lowest segment upwards. In portrait they are 20 pixels apart and the last
    // gap is 18 (112 to 94); in landscape they are 12 apart and the last gap is 10. At level 0
    // there is no segment, and the bubble sits where the lowest one would start.
    const Case cases[] = {
        {0, 5, {172, 152, 132, 112, 94}, 72},
        {1, 5, {140, 128, 116, 104, 94}, 80},
        {0, 0, {}, 172},
        {1, 0, {}, 140},
    };
    for (const Case& c : cases) {
        g_nDisplayMode = c.nMode;
        // The fixture laid the controls out for portrait, so they are set up again after each mode
        // change, and before SetPos places the thumb for the new track.
        SetupTrackbars();
        LayoutMainButtons();
        g_VolumeTrackbar.SetPos(c.lLevel);
        // Painted without the bar so that the volume button can be read below with nothing of the
        // bar over it.
        g_bShowVolumeBar = FALSE;
        const Frame hidden = paint();
        g_bShowVolumeBar = TRUE;
        const Frame shown = paint();
        const int x = 11;  // volume bar left + 11
        for (std::size_t i = 0; i < c.segmentTops.size(); ++i) {
            HBITMAP hSegment = i == 0 ? g_hVolumeSegmentLow[c.nMode]
                               : i == 4 ? g_hVolumeSegmentTop[c.nMode]
                                        : g_hVolumeSegmentMid[c.nMode];
            // The same offset (3, 5) is read on the screen and in the segment's bitmap, so x and
            // the listed top are where the bitmap's corner has to land.
            EXPECT_EQ(shown.at(x + 3, c.segmentTops[i] + 5), bitmapPixel(hSegment, 3, 5))
                << "mode " << c.nMode << " segment " << i;
        }
        // The bubble is white where the number is not: probe its right part, and check
        // the rows just outside it are the panel's, not the bubble's.
        EXPECT_EQ(shown.at(58, c.nBubbleTop + 17), 0xFFFFFFu) << "mode " << c.nMode << " level " << c.lLevel;
        // The bubble is taken as 34 rows high. For a top of 72 these probes read rows 70 and 107,
        // just clear of rows 72 to 105.
        EXPECT_NE(shown.at(58, c.nBubbleTop - 2), 0xFFFFFFu);
        EXPECT_NE(shown.at(58, c.nBubbleTop + 35), 0xFFFFFFu);
        // The number is drawn in the volume blue inside the bubble.
        bool bBlue = false;
        // Glyph shapes depend on the font, so one pixel of the exact text colour anywhere in this
        // area is enough.
        for (int y = c.nBubbleTop; y < c.nBubbleTop + 34; ++y)
            for (int xx = 25; xx < 62; ++xx) bBlue |= shown.at(xx, y) == 0x147DCEu;
        EXPECT_TRUE(bBlue) << "mode " << c.nMode;
        // Muted button at level 0.
        const RECT& rcVolume = GetLayoutRect(LAYOUT_VOLUME_BUTTON);
        HBITMAP hButton = (c.lLevel == 0 ? g_hMuteButton : g_hVolumeButton)[c.nMode];
        EXPECT_EQ(hidden.at(rcVolume.left + 26, rcVolume.top + 24), bitmapPixel(hButton, 26, 24));
    }
}

TEST_F(MainPaintTest, DeleteModeShowsOnlyTheDeleteMarkOnEmptyPresets) {
    // Only preset 2 is filled. The other five still show an add mark in the normal frame, which is
    // why the loop leaves preset 2's add mark out.
    addChannel(9000, 2, L"Jazz");
    RefreshPresetButtons();
    const Frame normal = paint();
    g_bDeleteFavoriteMode = 1;
    const Frame deleting = paint();
    const RECT& rcAdd1 = GetLayoutRect(LAYOUT_ADD_MARK_1);
    // What changes is the add marks going and the delete marks coming, nothing else.
    RECT all{0, 0, 0, 0};
    for (int n = 1; n <= 6; ++n) {
        const RECT& rcAdd = GetLayoutRect(static_cast<MAIN_LAYOUT_ELEMENT>(LAYOUT_ADD_MARK_1 + n - 1));
        const RECT& rc = PresetButton(n).m_rcButton;
        // A delete mark may use the 25 by 25 square in the bottom-left corner of its preset
        // button.
        const RECT rcDelete{rc.left, rc.bottom - 25, rc.left + 25, rc.bottom};
        // UnionRect ignores the empty starting rectangle and grows a bounding box, so the test
        // bounds where changes may fall, not each single mark.
        UnionRect(&all, &all, &rcDelete);
        if (n != 2) UnionRect(&all, &all, &rcAdd);
    }
    const Difference d = compare(normal, deleting);
    EXPECT_GT(d.count, 0);
    EXPECT_TRUE(inside(d.box, all));
    // Preset 1 is empty: its add mark's centre is gone, its delete mark drawn.
    EXPECT_NE(normal.at((rcAdd1.left + rcAdd1.right) / 2, (rcAdd1.top + rcAdd1.bottom) / 2),
              deleting.at((rcAdd1.left + rcAdd1.right) / 2, (rcAdd1.top + rcAdd1.bottom) / 2));
}

TEST_F(MainPaintTest, StationNameOfAnyEightCharactersStaysInItsBox) {
    g_TessaroSettings.m_dwShowStationName = 1;
    // The baseline has the name switched on but empty, so the differences below come from the text
    // alone.
    setRDSName(L"");
    const Frame empty = paint();
    const RECT& rcName = GetLayoutRect(LAYOUT_STATION_NAME);
    for (const wchar_t* name : {L"WWWWWWWW", L"\u00C6\u00C6\u00C6\u00C6\u00C6\u00C6\u00C6\u00C6",
                                L"\u4E2D\u6587\u5E7F\u64AD\u7535\u53F0\u65B0\u95FB", L"\x01\x7F\x80\x9F\u00FF\uFFFD\u200E\u0301",
                                L"AB CD EF"}) {
        setRDSName(name);
        const Difference d = compare(empty, paint());
        // No difference is allowed too, because some of these characters may have no visible
        // glyph. The check after the loop makes sure that an ordinary name does get drawn.
        EXPECT_TRUE(d.count == 0 || inside(d.box, rcName)) << "box " << d.box.left << "," << d.box.top << " "
                                                           << d.box.right << "," << d.box.bottom;
    }
    setRDSName(L"WWWWWWWW");
    EXPECT_GT(compare(empty, paint()).count, 0) << "the name is drawn";
    // Not while recording.
    g_Recording.nRecordingStatus = 2;
    // The station name is still set and switched on at this point, so if it were painted during
    // recording, the difference would reach outside the time's box.
    g_Recording.bShowProgressing = 0;
    const Frame recording = paint();
    const Difference d = compare(empty, recording);
    EXPECT_GT(d.count, 0) << "the recording time";
    const RECT& rcTime = GetLayoutRect(LAYOUT_RECORDING_TIME);
    EXPECT_TRUE(inside(d.box, rcTime)) << "no dot in the off phase, no station name";
    g_Recording.bShowProgressing = 1;
    const RECT& rcDot = GetLayoutRect(LAYOUT_RECORDING_DOT);
    const Frame dot = paint();
    EXPECT_EQ(dot.at(rcDot.left + 4, rcDot.top + 4), bitmapPixel(g_hRecordingDot, 4, 4));
    g_Recording.nRecordingStatus = 0;
    // The fixture does not reset this setting, so it is put back here for the tests that follow.
    g_TessaroSettings.m_dwShowStationName = 0;
}

TEST_F(MainPaintTest, OrientationChangeTakesEffectAtTheNextPaintWithoutReload) {
    const Frame portrait = paint();
    EXPECT_EQ(portrait.width, 240);
    EXPECT_EQ(portrait.height, 348);
    // Only the mode and the button layout change. LoadMainBitmaps() ran once in SetUp, so the
    // landscape background must already be loaded beside the portrait one.
    g_nDisplayMode = 1;
    LayoutMainButtons();
    const Frame landscape = paint();
    EXPECT_EQ(landscape.width, 400);
    EXPECT_EQ(landscape.height, 188);
    // The landscape background shows where no element lies (the bottom-left corner).
    EXPECT_EQ(landscape.at(2, 186), bitmapPixel(g_hMainBackground[1], 2, 186));
    EXPECT_EQ(portrait.at(2, 262), bitmapPixel(g_hMainBackground[0], 2, 262));
}

TEST_F(MainPaintTest, PaintFreesEverythingItMakes) {
    // The volume bar and delete mode are switched on so that their drawing is covered by the count
    // as well.
    g_bShowVolumeBar = TRUE;
    g_bDeleteFavoriteMode = 1;
    paint();  // glyph caches and the imaging factory warm up
    const std::size_t before = tessaro::gdi::liveObjects();
    // Repeating the paint turns a leak of one object per paint into a difference of five.
    for (int i = 0; i < 5; ++i) paint();
    EXPECT_EQ(tessaro::gdi::liveObjects(), before);
}

// Both threads write to the same trackbar without a lock around the calls. The test passes when
// nothing crashes or hangs and the final position is still on the band, whichever thread wrote
// last.
TEST_F(MainPaintTest, SeekWorkerMovesTheScaleWhileTheScreenPaintsAndTurns) {
    // The worker's side: positions found by seeks, and the frequency read to tune.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // Walks the band in steps of 10 and starts again at 8750 after 10800, so the worker itself
        // never sets a value off the scale.
        for (LONG f = 8750; !stop; f = f >= 10800 ? 8750 : f + 10) {
            g_FreqTrackbar.SetPos(f);
            positionsRead_ += g_FreqTrackbar.GetPos() + g_VolumeTrackbar.GetPos();
        }
    });
    for (int i = 0; i < 20; ++i) {
        g_nDisplayMode = i % 2;
        const RECT& rc = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
        // 228 by 45 is the size of the portrait track (16 to 244, 149 to 194). The rectangle moves
        // with the orientation while the worker is setting positions.
        g_FreqTrackbar.SetTrackRect(rc.left, rc.top, rc.left + 228, rc.top + 45);
        g_FreqTrackbar.LineUp();
        paint();
    }
    stop = true;
    // The worker must be joined before the final read, which then has no competing writer, and
    // before the thread object is destroyed, which would otherwise terminate the program.
    worker.join();
    const LONG lPos = g_FreqTrackbar.GetPos();
    EXPECT_GE(lPos, 8750);
    EXPECT_LE(lPos, 10800);
}
