// The channel list's motion on the virtual clock: one tick per millisecond, positions as
// the easing gives them, the bounces at both ends, the settle of a short list, the tap that
// tunes only a resting list, and the keys.
#include "DialogHost.h"

#include "platform/kernel/Clock.h"
#include "radio/TessaroDrvInterface.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/dialogs/Dialogs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dialogs_test;

namespace {

// The clock stands still between ticks, so a glide moves just when a test calls host.tick(). The
// radio flag is a global that outlives the test, hence TearDown puts it back to 0.
class ChannelScroll : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareProgram();
        Turn(0);
        g_TessaroDrvInterface.m_bRadioOn = 1;
    }
    void TearDown() override { g_TessaroDrvInterface.m_bRadioOn = 0; }

    // Ticks until the list rests (at most limit ticks) and returns every position seen.
    std::vector<float> run(DialogHost& host, int limit = 200) {
        // A tick that leaves the position exactly as it was ends the loop, and the repeated value
        // is not stored. So back() is the resting position, and a size equal to limit means that
        // no rest was seen.
        std::vector<float> seen;
        for (int i = 0; i < limit; ++i) {
            host.tick();
            if (!seen.empty() && seen.back() == g_fScrollPos) break;
            seen.push_back(g_fScrollPos);
        }
        return seen;
    }
    tessaro::kernel::ScopedVirtualClock clock_{1000};
};

}  // namespace

// Each tick keeps two thirds of the distance to 0: 80 becomes 53.33, then 35.56. At 2.08 the
// distance is still above two pixels, so one more step gives 1.39, and the tick after that snaps
// to exactly 0.
TEST_F(ChannelScroll, PulledDownPastTheStartEasesBackAndSnapsAtTwoPixels) {
    FillChannels(20);
    DialogHost host(ChannelsMainProc);
    host.down(100, 100);
    host.move(100, 180);
    EXPECT_FLOAT_EQ(g_fScrollPos, 80.0f) << "the list follows the finger past its start";
    host.up(100, 180);
    const std::vector<float> want = {53.33f, 35.56f, 23.70f, 15.80f, 10.53f, 7.02f, 4.68f, 3.12f, 2.08f, 1.39f, 0.0f};
    std::vector<float> seen = run(host);
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 0.005f) << "tick " << i + 1;
}

// The drag leaves the list at -20, so the glide aims at -20 + 3 * -20 = -80. Each tick covers a
// third of what remains: 60 / 3 leads to -40, then 40 / 3 to -53.33.
TEST_F(ChannelScroll, FlickGlidesThreeTimesTheLastDeltaEasingOut) {
    FillChannels(20);
    DialogHost host(ChannelsMainProc);
    host.down(100, 200);
    host.move(100, 180);
    host.up(100, 180);
    std::vector<float> seen = run(host);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NEAR(seen[0], -40.0f, 0.005f);
    EXPECT_NEAR(seen[1], -53.33f, 0.005f);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]) << "always onwards, never back";
    // The glide stops within its settle distance of release - 60.
    EXPECT_GT(seen.back(), -80.0f);
    EXPECT_LE(seen.back(), -79.0f);
}

TEST_F(ChannelScroll, GlidePastTheOvershootMarginBouncesBackToTheBottomLimit) {
    FillChannels(10);  // L = 306 - 510 = -204
    DialogHost host(ChannelsMainProc);
    host.down(100, 300);
    host.move(100, 140);
    host.move(100, 110);  // last delta -30 at -190: the glide aims at -280
    host.up(100, 110);
    std::vector<float> seen = run(host);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_NEAR(seen[0], -220.0f, 0.005f);
    EXPECT_NEAR(seen[1], -240.0f, 0.005f);
    // Still inside the margin of 50 px beyond L (-254), so the glide takes one more step of 26.67
    // / 3. From -262.22 the bounce keeps two thirds of the 58.22 px to L, which gives -242.81.
    EXPECT_NEAR(seen[2], -253.33f, 0.005f);
    EXPECT_NEAR(seen[3], -262.22f, 0.005f) << "past -254: the bounce takes over";
    EXPECT_NEAR(seen[4], -242.81f, 0.005f);
    EXPECT_EQ(seen.back(), -204.0f);
}

// Four rows take 4 * 51 = 204 px of a view of 306 px, so there is nothing to scroll and 0 is the
// resting place at both ends.
TEST_F(ChannelScroll, ShortListReturnsToTheStartFromEitherSide) {
    FillChannels(4);
    for (int drag : {-100, 60}) {
        DialogHost host(ChannelsMainProc);
        host.down(100, 200);
        host.move(100, 200 + drag);
        host.up(100, 200 + drag);
        std::vector<float> seen = run(host);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 0.0f) << "drag " << drag;
    }
}

TEST_F(ChannelScroll, TapWithinNinePixelsTunesTheRowUnderThePenAtPenDown) {
    struct Case {
        int travel;
        bool tunes;
    };
    // The pen ends between y 150 and 170, inside row 2 in each case, so the travel alone decides.
    // The row is highlighted even when the tap does not tune.
    for (Case c : {Case{9, true}, Case{-9, true}, Case{10, false}, Case{-10, false}}) {
        FillChannels(20);
        // 9990 is not among the rows 8750..8940, so 8770 can come only from the tap.
        g_ChannelManager.SetCurrentChannel(-1, 9990);
        DialogHost host(ChannelsMainProc);
        // Row 2 (8770) at y 144..194; down and up are handled before any paint.
        host.down(100, 160);
        host.move(100, 160 + c.travel);
        host.up(100, 160 + c.travel);
        EXPECT_EQ(g_ChannelManager.GetCurrentFrequency() == 8770, c.tunes) << "travel " << c.travel;
        EXPECT_EQ(g_nSelectedRow, 2);
    }
}

TEST_F(ChannelScroll, TapOnAFastGlideStopsItWithoutTuning) {
    FillChannels(40);
    g_ChannelManager.SetCurrentChannel(-1, 9990);
    DialogHost host(ChannelsMainProc);
    host.down(100, 300);
    host.move(100, 200);
    host.up(100, 200);
    host.tick();
    // The list must still be fast at pen-down, or the tap would count as one on a resting list and
    // the test would show nothing.
    ASSERT_GT(-g_fLastStep, 3.0f);
    host.down(100, 160);
    const float fStopped = g_fScrollPos;
    host.tick();
    EXPECT_EQ(g_fScrollPos, fStopped) << "pen-down stops the glide where it is";
    host.up(100, 160);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9990u);
    EXPECT_EQ(g_fLastStep, 0.0f);
}

// Row 6 ends at 7 * 51 = 357, so 306 - 357 = -51 just brings it into view; the last row gives 306
// - 510 = -204. There row 4 starts at 204 - 204 = 0, fully visible, while row 3 needs -3 * 51 =
// -153.
TEST_F(ChannelScroll, KeysMoveTheHighlightAndKeepItInView) {
    FillChannels(10);
    DialogHost host(ChannelsMainProc);
    host.key(VK_UP);
    EXPECT_EQ(g_nSelectedRow, 0);
    for (int i = 0; i < 6; ++i) host.key(VK_DOWN);
    EXPECT_EQ(g_nSelectedRow, 6);
    EXPECT_EQ(g_fScrollPos, -51.0f) << "row 6 at the bottom of the view";
    for (int i = 0; i < 10; ++i) host.key(VK_DOWN);
    EXPECT_EQ(g_nSelectedRow, 9);
    EXPECT_EQ(g_fScrollPos, -204.0f);
    for (int i = 0; i < 5; ++i) host.key(VK_UP);
    EXPECT_EQ(g_nSelectedRow, 4);
    EXPECT_EQ(g_fScrollPos, -204.0f) << "still in view";
    host.key(VK_UP);
    EXPECT_EQ(g_fScrollPos, -153.0f) << "row 3 at the top";
}

TEST_F(ChannelScroll, RotationDuringAGlideStopsItAtTheTop) {
    FillChannels(40);
    DialogHost host(ChannelsMainProc);
    host.down(100, 300);
    host.move(100, 200);
    host.up(100, 200);
    host.tick();
    Turn(1);
    SendMessageW(host.hwnd(), WM_SETTINGCHANGE, 0, 0);
    // Undisturbed, the glide would head for -400. Twenty ticks give a timer that still runs the
    // time to move the list away from 0.
    for (int i = 0; i < 20; ++i) host.tick();
    EXPECT_EQ(g_fScrollPos, 0.0f);
    Turn(0);
}

TEST_F(ChannelScroll, FlicksFasterThanAnyFingerEndInsideTheList) {
    struct Case {
        int count;
        int from, to;  // one move of 500 px
        float rest;    // where the list comes to rest
    };
    // 10 000 rows: from -500 the glide goes 1500 px further; 20 rows: back to L = -714;
    // 6 rows: back to the start; pulled down: back to the start.
    for (Case c : {Case{10000, 900, 400, -2000.0f}, Case{20, 900, 400, -714.0f}, Case{6, 900, 400, 0.0f},
                   Case{10000, 300, 800, 0.0f}}) {
        FillChannels(c.count);
        DialogHost host(ChannelsMainProc);
        host.down(100, c.from);
        host.move(100, c.to);
        host.up(100, c.to);
        std::vector<float> seen = run(host, 400);
        ASSERT_FALSE(seen.empty());
        EXPECT_NEAR(seen.back(), c.rest, 1.0f) << c.count << " rows, " << c.from << " -> " << c.to;
        EXPECT_LT(seen.size(), 400u) << "comes to rest";
    }
}
