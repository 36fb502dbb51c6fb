#include "platform/shell/WindowFit.h"

#include <gtest/gtest.h>

using namespace tessaro::shell;

TEST(WindowFit, TheScaleTakesNumbersAndRefusesJunk) {
    struct Case {
        const char* text;
        double want;  // 0: refused
    };
    for (Case c : {Case{"2", 2}, Case{"1.5", 1.5}, Case{"1.75", 1.75}, Case{"0.5", 0.5}, Case{"8", 8}, Case{"", 0},
                   Case{"abc", 0}, Case{"2x", 0}, Case{"1.5 ", 0}, Case{"0.4", 0}, Case{"9", 0}, Case{"-2", 0},
                   Case{"nan", 0}, Case{"inf", 0}, Case{"1e1", 0}}) {
        std::string why;
        auto v = parseScale(c.text, why);
        if (c.want == 0) {
            EXPECT_FALSE(v) << c.text;
            EXPECT_NE(why.find(std::string("'") + c.text + "'"), std::string::npos) << why;
        } else {
            ASSERT_TRUE(v) << c.text << ": " << why;
            EXPECT_DOUBLE_EQ(*v, c.want);
        }
    }
}

TEST(WindowFit, OpensAtTheLargestQuarterScaleThatFitsBothWaysRound) {
    struct Case {
        int w, h, borderW, borderH;
        double want;
    };
    for (Case c : {Case{1366, 768, 0, 0, 1.75},    // the laptop: 1.92 rounds down to 1.75
                   Case{1366, 736, 0, 32, 1.75},   // with a panel and a title bar
                   Case{1920, 1080, 0, 0, 2.5},
                   Case{1280, 720, 2, 37, 1.5},
                   Case{800, 480, 0, 0, 1.0},      // smaller than the phone at 2: at 1
                   Case{640, 360, 0, 0, 0.75},     // smaller than the phone at 1
                   Case{200, 100, 0, 0, 0.5},      // never below a half
                   Case{7680, 4320, 0, 0, 4.0}}) { // a very large display: capped
        EXPECT_DOUBLE_EQ(fitScale(c.w, c.h, c.borderW, c.borderH, 240, 400), c.want) << c.w << "x" << c.h;
        // Whatever is chosen above a half fits both orientations.
        Box portrait = windowSize(240, 400, c.want), landscape = windowSize(400, 240, c.want);
        if (c.want > 0.5) {
            EXPECT_LE(portrait.h + c.borderH, c.h);
            EXPECT_LE(landscape.w + c.borderW, c.w);
        }
    }
}

TEST(WindowFit, TheWindowStaysOnTheUsableAreaAsItTurns) {
    const Box usable{0, 0, 1366, 768};
    // Opened centred.
    Box at = placeOnArea(usable, 420, 700, 0, 0, 0, 0, 683, 384);
    EXPECT_EQ(at.x, 473);
    EXPECT_EQ(at.y, 34);
    // Turned near the right edge: centred where it was, then pushed back inside.
    at = placeOnArea(usable, 700, 420, 0, 0, 0, 0, 1300, 384);
    EXPECT_EQ(at.x + at.w, 1366);
    EXPECT_EQ(at.y, 174);
    // A frame with a title bar counts: the title bar stays on the area too.
    at = placeOnArea(Box{0, 27, 1366, 741}, 420, 700, 1, 30, 1, 1, 683, 40);
    EXPECT_EQ(at.y, 27 + 30);
    EXPECT_LE(at.y + at.h + 1, 768);
    // Larger than the area: its corner at the area's.
    at = placeOnArea(Box{10, 20, 300, 300}, 480, 800, 0, 5, 0, 0, 0, 0);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 25);
}

TEST(WindowFit, ThePenMapsThroughTheLetterboxExactly) {
    // At a whole scale every screen pixel is a 2x2 block, and each window pixel of the
    // block maps back to it.
    Letterbox lb = letterbox(480, 800, 240, 400);
    EXPECT_TRUE(lb.integral);
    for (int x : {0, 1, 2, 3, 292, 293, 294, 295, 478, 479}) {
        auto p = toScreen(lb, 240, 400, x, 513, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->x, x / 2);
        EXPECT_EQ(p->y, 256);
    }
    // A wide window: the picture is centred with black beside it; the black is no pen.
    lb = letterbox(1000, 500, 240, 400);
    EXPECT_FALSE(lb.integral);
    EXPECT_DOUBLE_EQ(lb.scale, 1.25);
    EXPECT_EQ(lb.picture.w, 300);
    EXPECT_EQ(lb.picture.h, 500);
    EXPECT_EQ(lb.picture.x, 350);
    EXPECT_EQ(lb.picture.y, 0);
    EXPECT_FALSE(toScreen(lb, 240, 400, 349, 10, false));
    EXPECT_FALSE(toScreen(lb, 240, 400, 650, 10, false));
    // The centre of every screen pixel drawn at 1.25 maps back to that pixel.
    for (int sx = 0; sx < 240; ++sx) {
        int wx = 350 + static_cast<int>((sx + 0.5) * 1.25);
        auto p = toScreen(lb, 240, 400, wx, 250, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->x, sx);
    }
    // A drag that leaves the picture ends on its edge.
    auto edge = toScreen(lb, 240, 400, 900, -40, true);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->x, 239);
    EXPECT_EQ(edge->y, 0);
}

TEST(WindowFit, TinyAndHugeWindowsNeitherBreakNorMisplaceThePen) {
    // One window pixel shows the whole screen as one pixel: a click there is the centre.
    Letterbox tiny = letterbox(1, 1, 240, 400);
    auto centre = toScreen(tiny, 240, 400, 0, 0, false);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->x, 120);
    EXPECT_EQ(centre->y, 200);
    EXPECT_FALSE(toScreen(tiny, 240, 400, 1, 0, false));
    EXPECT_FALSE(toScreen(letterbox(0, 0, 240, 400), 240, 400, 0, 0, true));
    Letterbox huge = letterbox(30000, 30000, 400, 240);
    EXPECT_EQ(huge.picture.w, 30000);
    EXPECT_EQ(huge.picture.h, 18000);
    EXPECT_TRUE(huge.integral);
    auto p = toScreen(huge, 400, 240, 29999, huge.picture.y + huge.picture.h - 1, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 399);
    EXPECT_EQ(p->y, 239);
}
