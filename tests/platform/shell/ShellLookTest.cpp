// How the shell's own parts look on the dark skin: message boxes, pop-up menus and the
// soft-key bar are dark with light lettering and the skin's blue for what is pressed or
// highlighted, and each kind of box shows its own smooth-edged sign.
#include "platform/shell/PopupMenu.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

using namespace tessaro::shell;
using tessaro::window::Surface;

namespace {

// Set during static initialisation, before a test body runs, so that the shell is first used with
// the variable already in place.
const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// Greys the menu's second item at each opening, by position, and paints the client area black.
// Other messages get the default handling.
LRESULT CALLBACK lookOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITMENUPOPUP) {
        // "Record" is greyed, as it is while the radio is off.
        EnableMenuItem(reinterpret_cast<HMENU>(wp), 1, MF_BYPOSITION | MF_GRAYED);
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted. Without it WM_PAINT would keep coming back and
        // pump() would not find an empty queue.
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &rc, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Pixels are 0xRRGGBB: for 0xC80000 red gives 200, and green and blue give 0.
int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// The weights 3, 6 and 1 add up to 10, so white stays 255, while full green gives 153 and full
// blue only 25. Green lettering therefore counts as far lighter than blue.
int luminance(std::uint32_t p) { return (red(p) * 3 + green(p) * 6 + blue(p)) / 10; }
// Measured against red, so that a grey or white, where the two are equal, fails however bright it
// is.
bool isBlue(std::uint32_t p) { return blue(p) > red(p) + 80 && blue(p) > 120; }

// Counts the pixels of r that pass the test, with the right and bottom edges left out as usual for
// a RECT. A result equal to width times height therefore means that the whole area passes. The top
// byte is masked off before the test sees the pixel.
int countIn(const Surface& s, const RECT& r, bool (*test)(std::uint32_t)) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (test(s.pixel(x, y) & 0xFFFFFF)) ++n;
    return n;
}

bool light(std::uint32_t p) { return luminance(p) > 200; }
bool white(std::uint32_t p) { return red(p) > 0xE0 && green(p) > 0xE0 && blue(p) > 0xE0; }
// Low luminance alone would let dark blue in: 0x000050 has luminance 8. Its red and blue lie 80
// apart, though, so it fails, while 0x202020 passes.
bool darkGrey(std::uint32_t p) { return luminance(p) < 80 && std::abs(red(p) - blue(p)) < 24; }

// Waits, bounded, for the box of this thread's MessageBoxW to be the one on the screen.
std::shared_ptr<tessaro::window::MessageBoxData> waitForBox() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (auto box = currentView().box) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Null after ten seconds without a box, which the caller has to check before it asks for a
    // layout.
    return nullptr;
}

// Gives each test an upright screen and an owner window with a shown menu bar. SetUp makes the
// owner before the bar, because the bar names it as parent.
class ShellLook : public ::testing::Test {
protected:
    void SetUp() override {
        SHInitExtraControls();
        rotateTo(0, false);
        // SetUp runs for each test but the class may be registered once, so the result is kept in
        // a static.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = lookOwnerProc;
            wc.lpszClassName = L"LookOwner";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        owner = CreateWindowExW(0, L"LookOwner", L"FM Radio", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        SHMENUBARINFO mbi{};
        mbi.cbSize = 36;
        mbi.hwndParent = owner;
        mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
        mbi.nToolBarId = 4;
        ASSERT_TRUE(SHCreateMenuBar(&mbi));
        pump();
        settle(2000);
    }
    void TearDown() override {
        // The menu goes before the window that owns it, and the last pump clears what the
        // destruction left in the queue.
        closePopup();
        DestroyWindow(owner);
        pump();
    }
    HWND owner = nullptr;
};

}  // namespace

TEST_F(ShellLook, BoxesAreDarkWithLightTextBlueWhenPressedAndASignOfTheirKind) {
    struct Case {
        UINT icon;
        const char* name;
    };
    // The sign pixels of the boxes seen so far, against which each new sign is compared.
    std::vector<std::vector<std::uint32_t>> signs;
    for (Case c : {Case{MB_ICONEXCLAMATION, "warning"}, Case{MB_ICONHAND, "error"}, Case{MB_ICONQUESTION, "question"},
                   Case{MB_ICONASTERISK, "information"}, Case{0, "no icon"}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result{0};
        // MessageBoxW holds its thread until the box is answered, so this thread stays free to
        // draw the screen and use the pen.
        std::thread asker([&] { result = MessageBoxW(owner, L"Headset removed.", L"FM Radio", MB_YESNO | c.icon); });
        auto box = waitForBox();
        ASSERT_TRUE(box) << "no box came up";
        BoxLayout l = boxLayout(*box);
        // MB_YESNO gives Yes first and No second. The pen steps below rely on that order.
        ASSERT_EQ(l.buttons.size(), 2u);
        Surface s = compose();

        // The face of the box, left of the sign and the text, is dark grey.
        RECT margin{l.box.left + 2, l.box.top + 4, l.box.left + 10, l.box.bottom - 4};
        EXPECT_EQ(countIn(s, margin, darkGrey), (margin.right - margin.left) * (margin.bottom - margin.top));
        EXPECT_GT(countIn(s, l.text, light), 20) << "light text";
        for (auto& [b, id] : l.buttons) {
            // A strip 7 pixels wide near the button's left end, 3 pixels in from the border and
            // clear of the name. The same strip must be wholly blue once the button is pressed,
            // which lettering inside it would spoil.
            RECT face{b.left + 3, b.top + 3, b.left + 10, b.bottom - 3};
            EXPECT_EQ(countIn(s, face, isBlue), 0) << "no button is blue before it is pressed";
            EXPECT_GT(countIn(s, b, light), 10) << "its name in light letters";
        }

        if (c.icon) {
            // The sign: most of its square differs from the face, with many shades where
            // its edges are smoothed into the face (a hard-edged sign has a handful).
            std::vector<std::uint32_t> px;
            std::set<std::uint32_t> shades;
            int drawn = 0;
            for (int y = l.icon.top; y < l.icon.bottom; ++y)
                for (int x = l.icon.left; x < l.icon.right; ++x) {
                    // The face is read in the same row, 4 pixels in from the box's edge, so a face
                    // that changes shade from top to bottom is not mistaken for part of the sign.
                    std::uint32_t p = s.pixel(x, y) & 0xFFFFFF, face = s.pixel(l.box.left + 4, y) & 0xFFFFFF;
                    px.push_back(p);
                    shades.insert(p);
                    // The three channel differences are added up: 15 in each makes 45 and does not
                    // count, 25 in each makes 75 and does. Faint edge pixels thus add to the
                    // shades without adding to the drawn area.
                    if (std::abs(red(p) - red(face)) + std::abs(green(p) - green(face)) + std::abs(blue(p) - blue(face)) > 60)
                        ++drawn;
                }
            EXPECT_GT(drawn, 300);
            EXPECT_GT(shades.size(), 60u);
            // The pixels were gathered row by row, so two signs are equal only if they match in
            // size and at each position.
            for (const auto& other : signs) EXPECT_NE(px, other) << "each kind has its own sign";
            signs.push_back(px);
        } else {
            EXPECT_TRUE(tessaro::window::rectEmpty(l.icon));
        }

        // Held down, "Yes" turns the skin's blue; let go, it answers the box.
        const RECT& yes = l.buttons[0].first;
        int cx = (yes.left + yes.right) / 2, cy = (yes.top + yes.bottom) / 2;
        // The pen stays down while the screen is drawn, since the blue shows only during the
        // press. Lifting it at the same point then gives the answer.
        ASSERT_EQ(penDown(cx, cy), InputResult::Ok);
        s = compose();
        RECT face{yes.left + 3, yes.top + 3, yes.left + 10, yes.bottom - 3};
        EXPECT_EQ(countIn(s, face, isBlue), (face.right - face.left) * (face.bottom - face.top));
        const RECT& no = l.buttons[1].first;
        EXPECT_EQ(countIn(s, RECT{no.left + 3, no.top + 3, no.left + 10, no.bottom - 3}, isBlue), 0);
        penUp(cx, cy);
        // The thread must finish before its result is read and before the next round asks for
        // another box.
        asker.join();
        EXPECT_EQ(result.load(), IDYES);
        pump();
    }
}

TEST_F(ShellLook, PopUpMenusAndTheSoftKeyBarAreDarkWithTheSkinsBlueAndGreyedItemsDimmed) {
    Surface s = compose();
    // The bar takes the bottom 24 rows of the screen, which is why the dark strip below is
    // expected to hold 6 * 24 = 144 pixels.
    RECT bar{0, screenHeight() - 24, screenWidth(), screenHeight()};
    RECT left = softKeyRect(0);
    EXPECT_GT(countIn(s, left, white), 20) << "white names on the bar";
    EXPECT_EQ(countIn(s, RECT{2, bar.top, 8, bar.bottom}, darkGrey), 6 * 24) << "a dark bar";

    ASSERT_EQ(softKey(1), InputResult::Ok);
    PopupView p = popupView();
    ASSERT_TRUE(p.open);
    ASSERT_EQ(p.items.size(), 5u);
    // Opening the menu is not enough for this check: the down key puts the highlight on item 0,
    // and the screen has to be drawn after that.
    ASSERT_EQ(keyDown(VK_DOWN), InputResult::Ok);
    keyUp(VK_DOWN);
    ASSERT_EQ(popupView().hot, 0);
    s = compose();
    // Seven pixels at the item's left end, before its text, so that the whole strip shows the
    // background alone.
    auto strip = [](const RECT& r) { return RECT{r.left + 2, r.top + 3, r.left + 9, r.bottom - 3}; };
    auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
    // Item 1 is the one lookOwnerProc greyed while the menu was opening. The rectangles come from
    // the view taken before the down key, which moves the highlight and not the items.
    RECT hot = popupItemRect(p, 0), greyed = popupItemRect(p, 1), plain = popupItemRect(p, 2);
    EXPECT_EQ(countIn(s, strip(hot), isBlue), area(strip(hot))) << "the highlighted item on blue";
    EXPECT_GT(countIn(s, hot, white), 20);
    EXPECT_EQ(countIn(s, strip(plain), darkGrey), area(strip(plain))) << "the others on the dark face";
    EXPECT_GT(countIn(s, plain, white), 20) << "in white";
    // White needs each channel above 224. A dimmed name stays below that, yet must reach a
    // luminance above 120 in more than 20 pixels to be readable.
    EXPECT_EQ(countIn(s, greyed, white), 0) << "a greyed item has no white";
    EXPECT_GT(countIn(s, greyed, [](std::uint32_t px) { return luminance(px) > 120; }), 20) << "but is written";

    // The pressed soft key is the skin's blue.
    closePopup();
    RECT k = softKeyRect(0);
    RECT pressedFace{k.left + 4, k.top + 5, k.left + 12, k.bottom - 4};
    // This picture was taken before the pen touched the key, so it gives the unpressed look to
    // compare with.
    EXPECT_EQ(countIn(s, pressedFace, isBlue), 0);
    ASSERT_EQ(penDown(k.left + 8, (k.top + k.bottom) / 2), InputResult::Ok);
    // Drawn between pen down and pen up, while the key is held.
    s = compose();
    EXPECT_EQ(countIn(s, pressedFace, isBlue), area(pressedFace));
    // Let go so that the press does not outlast the test, and pump what the release may have
    // posted to the owner.
    penUp(k.left + 8, (k.top + k.bottom) / 2);
    pump();
}
