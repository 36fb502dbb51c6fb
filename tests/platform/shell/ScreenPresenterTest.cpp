// The display thread's frames redraw only what changed: after any run of partial frames
// the screen kept, and the desktop window's pixels, are those of a full composition.
#include "platform/shell/DesktopWindow.h"
#include "platform/shell/ScreenComposer.h"
#include "platform/shell/ScreenPresenter.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/SmoothScale.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <map>
#include <string>
#include <vector>

using namespace tessaro::shell;
using tessaro::window::Surface;

namespace {

// Runs while globals are initialised, before main and so before a test starts SDL, whose drivers
// are picked from these variables. The last argument, 1, replaces values already set by whoever
// started the test.
const bool g_headless = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("TESSARO_SCALE", "2", 1);
    return true;
}();

// Each window paints its colour with a 10x10 square of white at its mark.
struct Look {
    COLORREF colour = RGB(0, 0, 0);
    POINT mark{0, 0};
};
// Shared by the tests, which write a look here, and lookProc, which reads it on each paint. A
// window painted before it has an entry gets the default: black, with its mark at 0,0.
std::map<HWND, Look> g_looks;

LRESULT CALLBACK lookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted. Without it WM_PAINT would be delivered
        // again and again, and pump() would never find the queue empty.
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        const Look look = g_looks[h];
        HBRUSH b = CreateSolidBrush(look.colour);
        FillRect(dc, &rc, b);
        DeleteObject(b);
        RECT sq{look.mark.x, look.mark.y, look.mark.x + 10, look.mark.y + 10};
        FillRect(dc, &sq, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// Works through what is queued for this thread and returns once nothing is left, so the next frame
// is composed from a settled state.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Where two pictures first differ ("" when they are the same).
std::string firstDifference(const Surface& a, const Surface& b) {
    // Sizes go first, because the loop below reads both pictures with the coordinates of a.
    if (a.width() != b.width() || a.height() != b.height())
        return std::to_string(a.width()) + "x" + std::to_string(a.height()) + " against " + std::to_string(b.width()) + "x" +
               std::to_string(b.height());
    // Only the low 24 bits, the colour, are compared; the top byte may differ.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return "at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

class ScreenFrames : public ::testing::Test {
protected:
    void SetUp() override {
        SHInitExtraControls();
        rotateTo(0, false);
        // A window class can be registered only once per process under one name, so later tests
        // reuse this first result.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = lookProc;
            wc.lpszClassName = L"FramesLook";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        owner = open(L"Frames", RGB(0, 128, 0), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        // The small window goes before its owner, whose destruction would take it along. Handles
        // that are null or already gone are skipped.
        for (HWND h : {small, owner})
            if (h && IsWindow(h)) DestroyWindow(h);
        pump();
        // Rotation outlives a test, so portrait is restored here for whatever runs next.
        rotateTo(0, false);
        g_looks.clear();
    }
    HWND open(const wchar_t* title, COLORREF colour, int x, int y, int w, int h, HWND parent) {
        HWND hw = CreateWindowExW(0, L"FramesLook", title, 0, x, y, w, h, parent, nullptr, nullptr, nullptr);
        // The handle is the key, so the look can be stored only after creation, but it must be
        // there before UpdateWindow causes the first paint.
        g_looks[hw] = Look{colour, {5, 5}};
        ShowWindow(hw, SW_SHOW);
        UpdateWindow(hw);
        pump();
        return hw;
    }
    void repaint(HWND h, COLORREF colour, POINT mark) {
        g_looks[h] = Look{colour, mark};
        // The whole client area is invalidated even if only the mark moved; it is then up to the
        // composer to find which pixels really differ. FALSE skips erasing, as lookProc fills
        // everything itself.
        InvalidateRect(h, nullptr, FALSE);
        UpdateWindow(h);
        pump();
    }
    HWND owner = nullptr;
    HWND small = nullptr;
};

TEST_F(ScreenFrames, AChangeRedrawsOnlyItsOwnPixelsAndTheBarsOnlyWhenTheyChange) {
    ScreenComposer composer;
    RECT r = composer.update();
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 400) << "the first frame is whole";
    r = composer.update();
    EXPECT_TRUE(tessaro::window::rectEmpty(r)) << "nothing changed";

    // The owner repaints all of itself, but only its square moved (client (5,5) to (50,60)).
    repaint(owner, RGB(0, 128, 0), POINT{50, 60});
    // One rectangle covers both the old and the new square: 5,5 to 15,15 joined with 50,60 to
    // 60,70 gives 5,5 to 60,70, moved down by area.top.
    r = composer.update();
    const RECT area = clientArea();
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, area.top + 5);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, area.top + 70);
    EXPECT_EQ(firstDifference(composer.screen(), compose()), "");

    SetWindowTextW(owner, L"Renamed");
    pump();
    // Two bars at opposite ends still give one rectangle, hence 0 to 400.
    r = composer.update();
    EXPECT_EQ(r.top, 0) << "the top bar names the window";
    EXPECT_EQ(r.bottom, 400) << "both bars are drawn again, and nothing between";
    EXPECT_EQ(firstDifference(composer.screen(), compose()), "");
}

TEST_F(ScreenFrames, TheWindowShowsAFullCompositionAfterPartialFramesTurnsAndAClosedWindow) {
    DesktopWindow d;
    Uint32 wake = 0;
    // Needed before the window's surface is first asked for: SDL then keeps it as plain memory
    // instead of emulating it through a texture, and check() reads those pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_TRUE(openDesktopWindow(d, wake)) << SDL_GetError();
    ScreenPresenter presenter;
    // Exactly twice 240x400, so the picture fills the window and k below is 2.
    SDL_SetWindowSize(d.win, 480, 800);
    // What a person sees: the window surface's pixels (what the window system is given)
    // against the full composition drawn at the window's scale (each pixel a k x k block,
    // or the smoothed picture between whole numbers), black around it.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        // Composed afresh for each step, so its size follows the rotation: 240x400 or 400x240.
        const Surface full = compose();
        EXPECT_EQ(firstDifference(presenter.screen(), full), "");
        SDL_Surface* out = SDL_GetWindowSurface(d.win);
        ASSERT_NE(out, nullptr) << SDL_GetError();
        // The pixel loop reads 32-bit values with the colour in the low 24 bits, which holds only
        // for a format like this one.
        ASSERT_EQ(out->format->format, SDL_PIXELFORMAT_RGB888);
        const int ow = out->w, oh = out->h;
        const Letterbox lb = letterbox(ow, oh, full.width(), full.height());
        Surface picture(lb.picture.w, lb.picture.h);
        if (lb.integral) {
            // With k = 2, window columns 6 and 7 both show screen column 3.
            const int k = lb.picture.w / full.width();
            for (int y = 0; y < lb.picture.h; ++y)
                for (int x = 0; x < lb.picture.w; ++x) picture.row(y)[x] = full.pixel(x / k, y / k);
        } else {
            SmoothScaler whole;
            whole.prepare(full.width(), full.height(), lb.picture.w, lb.picture.h);
            // A separate scaler draws the expected picture in one piece, so seams left by the
            // presenter's partial rectangles show up as differences.
            whole.draw(full, RECT{0, 0, lb.picture.w, lb.picture.h}, picture.row(0), lb.picture.w * 4);
        }
        int wrong = 0;
        std::string first;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                // The pitch is in bytes and may be larger than ow * 4, so the row is found in
                // bytes before the cast.
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(out->pixels) +
                                                                         static_cast<std::ptrdiff_t>(y) * out->pitch);
                const std::uint32_t px = row[x] & 0xFFFFFF;
                const int px0 = x - lb.picture.x, py0 = y - lb.picture.y;
                const bool inside = px0 >= 0 && py0 >= 0 && px0 < lb.picture.w && py0 < lb.picture.h;
                const std::uint32_t want = inside ? picture.pixel(px0, py0) & 0xFFFFFF : 0;
                // The right side is evaluated only for a differing pixel, so wrong counts each of
                // them while first keeps just the earliest.
                if (px != want && wrong++ == 0) first = "window " + std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(wrong, 0) << "pixels of the picture or of the black around that differ, first at " << first << " ("
                            << ow << "x" << oh << ")";
    };
    // Every frame taken through here must report Shown and then match over the entire window, so a
    // stale pixel far from the change is caught as well.
    auto frame = [&](const char* step, bool whole = false) {
        EXPECT_EQ(presenter.present(d, whole), ScreenPresenter::Result::Shown) << step;
        check(step);
    };
    frame("first frame", true);
    EXPECT_EQ(presenter.present(d, false), ScreenPresenter::Result::Nothing) << "nothing changed";

    repaint(owner, RGB(0, 128, 0), POINT{100, 200});
    frame("the owner's square moved");
    small = open(L"About", RGB(200, 0, 0), 70, 150, 100, 100, owner);
    frame("a smaller window on top");
    repaint(small, RGB(200, 200, 0), POINT{20, 30});
    frame("the smaller window repainted");
    // The owner changes colour everywhere, so all that is visible of it is redrawn while the small
    // window must stay intact on top.
    repaint(owner, RGB(0, 0, 160), POINT{75, 130});
    frame("the owner repainted under the smaller window");
    // The picture stays 480 wide, which leaves 40 columns that have to be black.
    SDL_SetWindowSize(d.win, 520, 800);
    frame("letterboxed", true);
    repaint(small, RGB(0, 200, 200), POINT{60, 60});
    frame("the smaller window repainted, letterboxed");

    ASSERT_TRUE(rotateTo(90, false));
    pump();
    frame("turned to landscape");
    // A mark at x = 300 exists only in landscape; portrait is 240 wide.
    repaint(owner, RGB(0, 0, 160), POINT{300, 20});
    frame("the owner's square moved in landscape");
    DestroyWindow(small);
    // Cleared so that TearDown does not use a handle that no longer belongs to this window.
    small = nullptr;
    pump();
    frame("the smaller window closed");
    repaint(owner, RGB(90, 0, 90), POINT{10, 150});
    frame("the owner repainted after the close");

    // Between whole-number scales (1.75, where a window on a display 768 high opens) the
    // partial frames give exactly the smoothed whole picture.
    SDL_SetWindowSize(d.win, 700, 420);
    frame("landscape at 1.75", true);
    // At 1.75 a square 10 wide covers 17.5 window pixels, so an edge falls inside a pixel that
    // blends old and new surroundings. The partial frame has to redraw those blended pixels too.
    repaint(owner, RGB(90, 0, 90), POINT{200, 100});
    frame("the owner's square moved at 1.75");
    repaint(owner, RGB(90, 0, 90), POINT{0, 0});
    frame("the square at the client's corner, at 1.75");
    // Unlike the resizes before it, this one is followed by a frame with whole left false, and the
    // entire window must still come out right at the new scale.
    SDL_SetWindowSize(d.win, 800, 480);
    repaint(owner, RGB(90, 0, 90), POINT{250, 50});
    frame("back at twice the size");

    // Turned back, the window is kept on the offscreen display (less than 800 high), then
    // made twice the phone's size again.
    ASSERT_TRUE(rotateTo(0, false));
    pump();
    EXPECT_EQ(presenter.present(d, false), ScreenPresenter::Result::Shown);
    SDL_SetWindowSize(d.win, 480, 800);
    repaint(owner, RGB(90, 0, 90), POINT{20, 300});
    frame("turned back to portrait");
    SDL_SetWindowSize(d.win, 460, 700);
    frame("portrait at 1.75, letterboxed", true);
    // The odd numbers put all edges between window pixels: 33 and 134 across become 57.75 and
    // 234.5, 71 and 170 down become 124.25 and 297.5.
    small = open(L"About", RGB(200, 0, 0), 33, 71, 101, 99, owner);
    frame("a smaller window at odd places at 1.75");
    // 91 + 10 = 101 and 89 + 10 = 99, the window's full size, so the square ends at its last
    // column and row.
    repaint(small, RGB(250, 250, 250), POINT{91, 89});
    frame("its square at its far corner at 1.75");
    // The square ends at column 239, one short of the screen's right edge, where blending meets
    // the end of the picture.
    repaint(owner, RGB(0, 0, 0), POINT{229, 5});
    frame("the owner repainted black under it at 1.75");

    // Taken down in order of dependence: the presenter while the window still exists, then the
    // texture before its renderer, since destroying a renderer frees its textures, then the
    // window, and SDL's video last.
    presenter.release();
    SDL_DestroyTexture(d.tex);
    SDL_DestroyRenderer(d.ren);
    SDL_DestroyWindow(d.win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
