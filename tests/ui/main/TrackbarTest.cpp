// The trackbar's arithmetic: thumb placement, pen coordinates to frequencies, line steps
// with their wrap, the clamp and snap of GetPos, and an unconfigured trackbar.
#include "app/state/Trackbar.h"

#include <gtest/gtest.h>

namespace {

// g_FreqTrackbar as the portrait screen sets it up for a band.
void FrequencyTrackbar(CTrackbar& bar, LONG lMin, LONG lMax, LONG lStep) {
    // A first argument of 0 makes the bar horizontal; then come left, top, right and bottom, so
    // the track is 228 pixels wide. The step arrives only with SetRange.
    bar.Create(0, 16, 149, 244, 194, lMin, lMax);
    bar.SetThumbSize(27, 27);
    bar.SetRange(lMin, lMax, lStep);
}

}  // namespace

TEST(Trackbar, ThumbPlacementOfThePortraitScale) {
    struct Case {
        LONG lPos;
        LONG lThumbX;
    };
    CTrackbar bar;
    FrequencyTrackbar(bar, 8750, 10800, 10);
    // The thumb's last left edge is the track's right end less the thumb width: 244 - 27 = 217.
    // That leaves 217 - 16 = 201 pixels of travel for the whole band.
    EXPECT_EQ(bar.m_lMaxPos, 217);
    // 9760: 201 x 1010 / 2050 = 99.03; 9155: 39.70 rounds up on its first decimal.
    for (Case c : {Case{8750, 16}, Case{10800, 217}, Case{9760, 115}, Case{9155, 56}, Case{9150, 55}}) {
        bar.SetPos(c.lPos);
        EXPECT_EQ(bar.m_ptThumb.x, c.lThumbX) << c.lPos;
        EXPECT_EQ(bar.m_ptThumb.y, 149) << c.lPos;
        RECT rc;
        bar.GetThumbRect(&rc);
        EXPECT_EQ(rc.left, c.lThumbX);
        // The thumb's point keeps the track's top, 149, while the rectangle starts 33 pixels lower
        // and is 27 high.
        EXPECT_EQ(rc.top, 182);
        EXPECT_EQ(rc.right, c.lThumbX + 27);
        EXPECT_EQ(rc.bottom, 209);
    }
}

TEST(Trackbar, PenCoordinateToFrequency) {
    struct Case {
        LONG lMax;
        LONG lStep;
        int x;
        LONG lPos;
        LONG lThumbX;
    };
    // The value is 8750 + (x - 16) * range / 201, cut to a whole number and then snapped down. For
    // x 116 that is 100 * 2050 / 201 = 1019.9, so 9769.9 becomes 9769 and then 9760.
    const Case cases[] = {
        {10800, 10, 116, 9760, 116},   // 9769.9 truncated, snapped down to the grid
        {10800, 10, 220, 10800, 217},  // between the thumb's last place and the track's end
        {10800, 10, 217, 10800, 217},
        {10800, 10, 16, 8750, 16},
        {10790, 20, 16, 8750, 16},
        {10790, 20, 217, 10790, 217},
        {10790, 20, 17, 8750, 17},     // 8760.1 -> 8760, snapped down to the grid of 20 from 8750
    };
    for (const Case& c : cases) {
        CTrackbar bar;
        FrequencyTrackbar(bar, 8750, c.lMax, c.lStep);
        EXPECT_EQ(bar.SetCoordiateToPos(c.x), c.lPos) << "x " << c.x << " step " << c.lStep;
        // The thumb stays under the pen and is not moved back to the snapped value: x 17 gives
        // 8750, whose own place is 16, yet the thumb remains at 17. It is held only at the last
        // place, 217.
        EXPECT_EQ(bar.m_ptThumb.x, c.lThumbX) << "x " << c.x;
    }
}

TEST(Trackbar, GetPosClampsAndSnapsWithoutStoringTheSnap) {
    CTrackbar bar;
    FrequencyTrackbar(bar, 8750, 10790, 20);
    // The grid counts from the minimum: 8769 is 19 above 8750, less than one step of 20, so it
    // reads as 8750 while the stored position is left alone.
    bar.SetPos(8769);
    EXPECT_EQ(bar.GetPos(), 8750);
    EXPECT_EQ(bar.m_lPos, 8769);
    bar.SetPos(8000);
    // The thumb is moved away by hand to show that GetPos itself brings it back to 16 when it
    // clamps at the minimum. Unlike the snap, the clamped value is stored.
    bar.m_ptThumb.x = 100;
    EXPECT_EQ(bar.GetPos(), 8750);
    EXPECT_EQ(bar.m_lPos, 8750);
    EXPECT_EQ(bar.m_ptThumb.x, 16);
    bar.SetPos(20000);
    // At the upper end the clamped value is stored too, but GetPos leaves the thumb where SetPos
    // put it.
    const LONG lThumb = bar.m_ptThumb.x;
    EXPECT_EQ(bar.GetPos(), 10790);
    EXPECT_EQ(bar.m_lPos, 10790);
    EXPECT_EQ(bar.m_ptThumb.x, lThumb);
}

TEST(Trackbar, LineStepsWrapOnTheScaleAndStopOnTheVolumeBar) {
    struct Case {
        LONG lStart;
        bool bUp;
        LONG lResult;
    };
    // A step off either end lands on the opposite end. 8755 is off the grid of 10, and a step down
    // from it goes to 10800 just as from 8750.
    const Case scale[] = {
        {10800, true, 8750}, {8750, false, 10800}, {8755, false, 10800},
        {10795, true, 10800},  // a step up past the top clamps before it wraps
        {9000, true, 9010},  {9000, false, 8990},
    };
    for (const Case& c : scale) {
        CTrackbar bar;
        FrequencyTrackbar(bar, 8750, 10800, 10);
        bar.SetPos(c.lStart);
        EXPECT_EQ(c.bUp ? bar.LineUp() : bar.LineDown(), c.lResult) << c.lStart << (c.bUp ? " up" : " down");
        LONG lThumb = 0;
        // A fresh bar set directly to the resulting position supplies the expected thumb place, so
        // a step and SetPos have to agree.
        CTrackbar probe;
        FrequencyTrackbar(probe, 8750, 10800, 10);
        probe.SetPos(bar.m_lPos);
        lThumb = probe.m_ptThumb.x;
        EXPECT_EQ(bar.m_ptThumb.x, lThumb) << "the thumb follows the step";
    }

    // The vertical bar does not wrap: up from 5 stays at 5 and down from 0 stays at 0, so a held
    // volume key cannot jump from loudest to silent.
    const Case volume[] = {{5, true, 5}, {0, false, 0}, {3, true, 4}, {3, false, 2}};
    for (const Case& c : volume) {
        CTrackbar bar;
        bar.Create(1, 0, 63, 38, 225, 0, 5);
        bar.SetThumbSize(0, 0);
        bar.SetRange(0, 5, 1);
        bar.SetPos(c.lStart);
        EXPECT_EQ(c.bUp ? bar.LineUp() : bar.LineDown(), c.lResult) << "volume " << c.lStart;
        EXPECT_EQ(bar.GetPos(), c.lResult);
    }
}

TEST(Trackbar, VerticalThumbRisesWithTheValue) {
    CTrackbar bar;
    bar.Create(1, 0, 67, 38, 180, 0, 5);
    bar.SetThumbSize(18, 11);
    bar.SetRange(0, 5, 1);
    // The lowest thumb top is the track's bottom less the thumb height: 180 - 11 = 169. Value 5
    // puts it at the track's top, 67, so y falls as the value grows.
    EXPECT_EQ(bar.m_lMaxPos, 169);
    bar.SetPos(0);
    EXPECT_EQ(bar.m_ptThumb.y, 169);
    bar.SetPos(5);
    EXPECT_EQ(bar.m_ptThumb.y, 67);
    // The vertical position is returned as set, not clamped.
    bar.SetPos(20);
    EXPECT_EQ(bar.GetPos(), 20);
}

TEST(Trackbar, UnconfiguredTrackbarLeavesTheThumbWhereItIs) {
    CTrackbar bar;
    bar.m_ptThumb.x = 40;
    bar.m_ptThumb.y = 7;
    EXPECT_EQ(bar.SetPos(9000), 0);
    EXPECT_EQ(bar.m_ptThumb.x, 40);
    bar.LineUp();
    bar.LineDown();
    EXPECT_EQ(bar.m_ptThumb.x, 40);
    bar.SetCoordiateToPos(12);
    EXPECT_EQ(bar.m_ptThumb.x, 40);
    CTrackbar vertical;
    // A track and range of zero leave no span to scale by, so SetPos must leave the thumb alone
    // instead of dividing by that span.
    vertical.Create(1, 0, 0, 0, 0, 0, 0);
    vertical.m_ptThumb.y = 9;
    vertical.SetPos(3);
    EXPECT_EQ(vertical.m_ptThumb.y, 9);
}
