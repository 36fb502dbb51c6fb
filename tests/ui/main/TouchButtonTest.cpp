// The touch button's press and release: inside and outside, the 500 ms long press on the
// tick count (with its wrap), and the flags only the pen handlers clear.
#include "app/state/TouchButton.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TouchButton, LongPressIsMoreThan500MsOnTheTickCount) {
    struct Case {
        std::uint64_t startMs;
        DWORD heldMs;
        BOOLEAN bLong;
    };
    const Case cases[] = {
        {1000, 0, 0},
        {1000, 500, 0},
        {1000, 501, 1},
        {1000, 60000, 1},
        // The 32-bit tick counter wraps between press and release.
        {0xFFFFFF00ull, 499, 0},
        {0xFFFFFF00ull, 501, 1},
    };
    for (const Case& c : cases) {
        tessaro::kernel::ScopedVirtualClock clock(c.startMs);
        CTouchButton button;
        button.SetRect(69, 204, 121, 256);
        ASSERT_EQ(button.OnPress(80, 210), 1);
        EXPECT_EQ(button.m_dwPressTick, GetTickCount());
        tessaro::kernel::advanceVirtualClock(c.heldMs);
        EXPECT_EQ(button.OnRelease(80, 210), 1);
        EXPECT_EQ(button.m_bLongPressed, c.bLong) << "held " << c.heldMs << " ms from " << c.startMs;
        EXPECT_EQ(button.m_dwPressTick, 0u);
        EXPECT_EQ(button.m_bPressed, 1) << "the release leaves clearing to the pen handlers";
    }
}

TEST(TouchButton, PressAndReleaseCountOnlyInsideAfterAPress) {
    CTouchButton button;
    button.SetRect(121, 204, 173, 256);
    // Never pressed: a release inside does nothing.
    EXPECT_EQ(button.OnRelease(130, 210), 0);
    // Edges: left and top in, right and bottom out.
    EXPECT_EQ(button.OnPress(173, 210), 0);
    EXPECT_EQ(button.m_bPressed, 0);
    EXPECT_EQ(button.OnPress(121, 255), 1);
    EXPECT_EQ(button.OnRelease(130, 256), 0);
    EXPECT_EQ(button.OnRelease(172, 204), 1);
    // A press outside clears the tick but keeps the pressed flag as it was.
    EXPECT_EQ(button.OnPress(10, 10), 0);
    EXPECT_EQ(button.m_dwPressTick, 0u);
    EXPECT_EQ(button.m_bPressed, 1);
}
