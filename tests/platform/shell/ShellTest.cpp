/*
 * Drives the shell as a user and a program would, by pen, keys, soft keys and window calls, and
 * checks what the owner window is told and what the screen shows. Input leads to messages that
 * ownerProc records in g_got, so most checks act first, then pump, then read the record. The state
 * of the screen is read directly through currentView, popupView and compose. The fixture gives
 * each test a fresh owner with one shown and one hidden bar, and resets the shared record, menu
 * counter and radio switch. Some tests work from a second thread or a virtual clock, and there the
 * waits are bounded.
 */
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/PopupMenu.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tessaro::shell;

namespace {

// No SDL window in this test: the screen is looked at through compose().
const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// One message as ownerProc received it. The parameters are kept as plain numbers, so a pointer
// among them should not be followed later.
struct Got {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Filled by ownerProc in order of arrival. Tests clear it just before the step they want to look
// at.
std::vector<Got> g_got;
// Counts the openings of the menu, and its parity also picks the text of the first item, so a
// stale menu shows up in both.
int g_popupBuilds = 0;
// Read when the menu is rebuilt, so a change takes effect at the next opening and not in a menu
// already open.
bool g_radioOn = true;

// Rebuilds the menu on opening, records most other messages and paints the client area green.
// WM_INITMENUPOPUP returns before the recording, so g_got does not contain it.
LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITMENUPOPUP) {
        // Rebuilt at each opening, as the radio's main menu is.
        HMENU popup = reinterpret_cast<HMENU>(wp);
        ++g_popupBuilds;
        // Position 0 is deleted twice because the second item moves up once the first is gone. Two
        // items go back in at 0 and 1, so the menu keeps its length however often it opens.
        DeleteMenu(popup, 0, MF_BYPOSITION);
        DeleteMenu(popup, 0, MF_BYPOSITION);
        UINT grey = g_radioOn ? 0 : MF_GRAYED;
        // The first opening has count 1, odd, and reads "Speaker on"; the second has count 2 and
        // reads "Speaker off".
        InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | grey, 30002, g_popupBuilds % 2 ? L"Speaker on" : L"Speaker off");
        InsertMenuW(popup, 1, MF_BYPOSITION | MF_STRING | grey, 32788, L"Record");
        return 0;
    }
    // Painting messages come when the screen needs them and not because of a test's input, so they
    // are kept out of the record. That lets a test expect it to be empty.
    if (msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCDESTROY) g_got.push_back({msg, wp, lp});
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        // This green reads back as 0x008000 from compose(), which is how the tests recognise the
        // owner's own pixels.
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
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

// The ids of the recorded commands, in order. The id sits in the low word of wParam; the high word
// is dropped. Call pump() first, or a command still in the queue is missed.
std::vector<WPARAM> commands() {
    std::vector<WPARAM> out;
    for (auto& g : g_got)
        if (g.msg == WM_COMMAND) out.push_back(LOWORD(g.wParam));
    return out;
}

// Returns the new bar, or null if it could not be made. The extra flags let the caller ask for a
// bar that starts hidden.
HWND makeBar(HWND parent, UINT id, DWORD extra = 0) {
    SHMENUBARINFO mbi{};
    mbi.cbSize = 36;
    mbi.hwndParent = parent;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON | extra;
    mbi.nToolBarId = id;
    return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
}

// Each test starts upright, with mainBar shown, recordBar hidden and an empty record. TearDown
// turns the screen back as well, so a test that fails while turned does not upset the next one.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        SHInitExtraControls();
        rotateTo(0, false);
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ownerProc;
            wc.lpszClassName = L"ShellOwner";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        owner = CreateWindowExW(0, L"ShellOwner", L"FM Radio", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        mainBar = makeBar(owner, 4);
        // Made hidden, since the owner should show one bar at a time and mainBar is already up.
        recordBar = makeBar(owner, 209, SHCMBF_HIDDEN);
        ASSERT_NE(mainBar, nullptr);
        ASSERT_NE(recordBar, nullptr);
        pump();
        // Cleared after the pump, so that the messages of creating the window and its bars are not
        // taken for a test's own.
        g_got.clear();
        g_popupBuilds = 0;
        g_radioOn = true;
    }
    void TearDown() override {
        closePopup();
        DestroyWindow(owner);
        pump();
        rotateTo(0, false);
    }
    HWND owner = nullptr;
    HWND mainBar = nullptr;
    HWND recordBar = nullptr;
};

// The mask names the state alone, so that the call changes neither the key's text nor its command.
TBBUTTONINFO stateInfo(BYTE state) {
    TBBUTTONINFO info{};
    info.cbSize = 32;
    info.dwMask = TBIF_STATE;
    info.fsState = state;
    return info;
}

}  // namespace

TEST_F(Shell, TheShownBarGivesTheSoftKeysAndExactlyOneIsShown) {
    ScreenView v = currentView();
    EXPECT_EQ(v.top, owner);
    EXPECT_EQ(v.title, L"FM Radio");
    EXPECT_EQ(v.bar, mainBar);
    EXPECT_EQ(v.keys[0].text, L"Scan");
    EXPECT_TRUE(v.keys[0].enabled);
    EXPECT_EQ(v.keys[1].text, L"Menu");
    EXPECT_NE(v.keys[1].popup, nullptr);
    // Switching the bars, from a worker thread as the recorder may.
    std::thread([&] {
        // The new bar is shown before the old one is hidden, so both are briefly asked for. The
        // view must settle on the one left showing.
        ShowWindow(recordBar, SW_SHOW);
        ShowWindow(mainBar, SW_HIDE);
    }).join();
    v = currentView();
    EXPECT_EQ(v.bar, recordBar);
    EXPECT_EQ(v.keys[0].text, L"Stop");
    EXPECT_FALSE(v.keys[1].present);
    EXPECT_EQ(SHFindMenuBar(owner), recordBar);
    ShowWindow(mainBar, SW_SHOW);
    ShowWindow(recordBar, SW_HIDE);
    EXPECT_EQ(currentView().bar, mainBar);

    SHMENUBARINFO missing{};
    missing.cbSize = 36;
    missing.hwndParent = owner;
    missing.dwFlags = SHCMBF_HMENU;
    // There is no menu bar with this id: the call must fail and leave the handle null.
    missing.nToolBarId = 555;
    EXPECT_FALSE(SHCreateMenuBar(&missing));
    EXPECT_EQ(missing.hwndMB, nullptr);
}

TEST_F(Shell, GreyingByCommandOrPositionKeepsTheKeyShownAndInert) {
    std::atomic<LRESULT> result{0};
    // A worker greys the key while the owner's thread is not looking at its queue.
    std::thread([&] {
        TBBUTTONINFO info = stateInfo(TBSTATE_INDETERMINATE);
        // The calling thread sits in join() and serves no messages. If this send needed the
        // owner's thread to answer, both would wait for ever.
        result = SendMessageW(mainBar, TB_SETBUTTONINFO, 30000, reinterpret_cast<LPARAM>(&info));
    }).join();
    EXPECT_NE(result.load(), 0);
    ScreenView v = currentView();
    EXPECT_TRUE(v.keys[0].present);
    EXPECT_FALSE(v.keys[0].enabled);
    softKey(0);
    pump();
    EXPECT_TRUE(commands().empty()) << "a greyed key does nothing";

    TBBUTTONINFO unknown = stateInfo(TBSTATE_INDETERMINATE);
    // An unknown command id gives 0 and must leave the other key as it was.
    EXPECT_EQ(SendMessageW(mainBar, TB_SETBUTTONINFO, 12345, reinterpret_cast<LPARAM>(&unknown)), 0);
    EXPECT_TRUE(currentView().keys[1].enabled);

    // The third argument says how the second is read: TRUE takes it as a position, here the first
    // key, and FALSE as a command id, as with 30000 further down. The last argument enables or
    // greys.
    EXPECT_EQ(SHEnableSoftkey(mainBar, 0, TRUE, TRUE), S_OK);
    EXPECT_TRUE(currentView().keys[0].enabled);
    softKey(0);
    pump();
    EXPECT_EQ(commands(), (std::vector<WPARAM>{30000}));
    // Position 5 does not exist on a bar with two soft keys, and a null bar has none at all; both
    // are refused.
    EXPECT_EQ(SHEnableSoftkey(mainBar, 5, TRUE, FALSE), E_FAIL);
    EXPECT_EQ(SHEnableSoftkey(nullptr, 0, TRUE, FALSE), E_FAIL);

    // Greyed and enabled keys are drawn differently, both drawn.
    auto keyPixels = [&] {
        tessaro::window::Surface s = compose();
        RECT k = softKeyRect(0);
        // Counts pixels whose lowest byte, blue, is above 0xE0. White lettering passes and the
        // greyed key must have none.
        int bright = 0;
        for (int y = k.top; y < k.bottom; ++y)
            for (int x = k.left; x < k.right; ++x)
                if ((s.pixel(x, y) & 0xFF) > 0xE0) ++bright;
        return bright;
    };
    // Taken before the key is greyed, as the two pictures are compared.
    int enabledBright = keyPixels();
    SHEnableSoftkey(mainBar, 30000, FALSE, FALSE);
    EXPECT_GT(enabledBright, 20) << "white text on the enabled key";
    EXPECT_EQ(keyPixels(), 0) << "no white on the greyed key";
}

TEST_F(Shell, PopUpIsRebuiltBeforeItOpensAndChosenByPenOrKeys) {
    softKey(1);
    PopupView p = popupView();
    ASSERT_TRUE(p.open);
    EXPECT_EQ(g_popupBuilds, 1);
    ASSERT_EQ(p.items.size(), 5u);
    EXPECT_EQ(p.items[0].text, L"Speaker on");
    softKey(1);
    EXPECT_FALSE(popupView().open) << "the same key closes it";

    g_radioOn = false;
    softKey(1);
    p = popupView();
    ASSERT_TRUE(p.open);
    // The count went from 1 to 2: closing the menu with its key did not rebuild it, opening it
    // again did.
    EXPECT_EQ(g_popupBuilds, 2);
    EXPECT_EQ(p.items[0].text, L"Speaker off");
    EXPECT_TRUE(p.items[0].flags & MF_GRAYED);
    // A tap on a greyed item does nothing and leaves the menu open.
    RECT greyed = popupItemRect(p, 1);
    penDown((greyed.left + greyed.right) / 2, (greyed.top + greyed.bottom) / 2);
    penUp((greyed.left + greyed.right) / 2, (greyed.top + greyed.bottom) / 2);
    pump();
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(popupView().open);
    // The keys skip greyed items and the separator: down lands on "Channel List".
    keyDown(VK_DOWN);
    keyUp(VK_DOWN);
    EXPECT_EQ(popupView().hot, 2);
    keyDown(VK_DOWN);
    keyUp(VK_DOWN);
    // Item 3 is the separator, so the highlight goes from 2 straight to 4, and Return then sends
    // that item's command, 32779.
    EXPECT_EQ(popupView().hot, 4);
    keyDown(VK_RETURN);
    keyUp(VK_RETURN);
    pump();
    EXPECT_FALSE(popupView().open);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{32779}));

    // Pen on an item: the command goes to the owner.
    g_got.clear();
    // Switched on before the menu opens, because the rebuild reads it; otherwise "Record" would
    // still be greyed and the tap would do nothing.
    g_radioOn = true;
    softKey(1);
    p = popupView();
    RECT record = popupItemRect(p, 1);
    penDown(record.left + 5, record.top + 5);
    penUp(record.left + 5, record.top + 5);
    pump();
    EXPECT_EQ(commands(), (std::vector<WPARAM>{32788}));
    // A tap beside an open menu only closes it.
    softKey(1);
    // Cleared once the menu is open, so the loop below sees just what the tap beside it caused. A
    // button-up in the record would mean that the tap went through to the owner.
    g_got.clear();
    penDown(5, 100);
    penUp(5, 100);
    pump();
    EXPECT_FALSE(popupView().open);
    for (auto& g : g_got) EXPECT_NE(g.msg, static_cast<UINT>(WM_LBUTTONUP));
}

TEST_F(Shell, PenGoesToTheShownWindowInClientCoordinatesAndStaysWithTheCapture) {
    // The client area starts 26 pixels down, so screen y 126 arrives as 100, while x stays the
    // same.
    EXPECT_EQ(penDown(100, 126), InputResult::Ok);
    // With the capture set, the owner keeps getting the pen above its own area. Screen y 10
    // becomes 10 - 26 = -16, which a 16-bit word holds as 65536 - 16 = 65520.
    SetCapture(owner);
    EXPECT_EQ(penMove(100, 10), InputResult::Ok);  // over the top bar
    EXPECT_EQ(penUp(100, 10), InputResult::Ok);
    pump();
    std::vector<Got> pen;
    // Other messages may lie between the pen's, so the mouse range is picked out before the three
    // are counted.
    for (auto& g : g_got)
        if (g.msg >= WM_MOUSEFIRST && g.msg <= WM_MOUSELAST) pen.push_back(g);
    ASSERT_EQ(pen.size(), 3u);
    EXPECT_EQ(pen[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(LOWORD(pen[0].lParam), 100);
    EXPECT_EQ(HIWORD(pen[0].lParam), 100);
    // Above the client area: y -16 as an unsigned 16-bit number.
    EXPECT_EQ(HIWORD(pen[1].lParam), 65520);
    EXPECT_GT(HIWORD(pen[2].lParam), 60000);
    // The upright screen is 240 wide, so x runs from 0 to 239 and 240 is the first value outside.
    EXPECT_EQ(penDown(240, 10), InputResult::OutsideScreen);
    EXPECT_EQ(penDown(-1, 10), InputResult::OutsideScreen);
    ReleaseCapture();
}

// Turning the screen stores the angle; the registry watcher then turns it on its own
// thread, moving this thread's windows by sending to it. A turn on this thread at that
// moment must keep serving those sends instead of waiting for the watcher's turn.
TEST_F(Shell, QuickTurnsMeetTheWatchersTurnsAndAllFinish) {
    DEVMODE dm{};
    dm.dmSize = 192;
    dm.dmFields = DM_DISPLAYORIENTATION;
    // Even rounds ask for 90 degrees and odd ones for 0. The last round is 299, odd, so the angle
    // finally stored is 0. Nothing is pumped in between, which leaves it to the call itself to
    // serve the watcher's sends.
    for (int i = 0; i < 300; ++i) {
        dm.dmDisplayOrientation = i % 2 ? DMDO_0 : DMDO_90;
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    }
    // Before the mend this hung within a few dozen turns (the test's time limit fails it).
    // The watcher's turns follow the stored angles in order and end on the last one, 0.
    int steady = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (steady < 100 && std::chrono::steady_clock::now() < end) {
        pump();
        // One reading of 0 proves little, as the watcher may still have older turns to make. It
        // takes 100 in a row, about 2 ms apart, and a different angle starts the count again. The
        // pump in each round lets the watcher's sends through.
        steady = angle() == 0 ? steady + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RECT rc;
    GetClientRect(owner, &rc);
    EXPECT_EQ(angle(), 0);
    // The window must have followed the angle, too: upright it is 240 wide.
    EXPECT_EQ(rc.right, 240);
}

TEST_F(Shell, TurningTheScreenResizesFullScreenWindowsAndTellsThem) {
    RECT rc;
    GetClientRect(owner, &rc);
    EXPECT_EQ(rc.right, 240);
    // The bars take 52 of the 400 rows, which leaves 348. Turned, the screen has 240 rows and 240
    // - 52 = 188 are left.
    EXPECT_EQ(rc.bottom, 348);
    DEVMODE dm{};
    dm.dmSize = 192;
    dm.dmFields = DM_DISPLAYORIENTATION;
    // With CDS_TEST nothing turns: the call fills in the present orientation, which is read back
    // here.
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &dm, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(dm.dmDisplayOrientation, static_cast<DWORD>(DMDO_0));

    ASSERT_TRUE(rotateTo(90, false));
    GetClientRect(owner, &rc);
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 188);
    bool sized = false, told = false;
    // The record is read without a pump, so both messages must have reached the window by the time
    // rotateTo returns. The size has to come before the notice, because a program that lays itself
    // out on the notice would otherwise use the old size.
    for (auto& g : g_got) {
        if (g.msg == WM_SIZE && LOWORD(g.lParam) == 400 && HIWORD(g.lParam) == 188) sized = true;
        if (g.msg == WM_SETTINGCHANGE) {
            EXPECT_TRUE(sized) << "resized before it is told";
            told = true;
        }
    }
    EXPECT_TRUE(told);
    // Set to 0 first, so that the DMDO_90 expected next can only have come from the call.
    dm.dmDisplayOrientation = 0;
    ChangeDisplaySettingsEx(nullptr, &dm, nullptr, CDS_TEST, nullptr);
    EXPECT_EQ(dm.dmDisplayOrientation, static_cast<DWORD>(DMDO_90));
    tessaro::window::Surface s = compose();
    EXPECT_EQ(s.width(), 400);
    EXPECT_EQ(s.height(), 240);
    // The client area shows the window's own pixels, between the bars.
    EXPECT_EQ(s.pixel(200, 120) & 0xFFFFFF, 0x008000u);
    EXPECT_NE(s.pixel(200, 5) & 0xFFFFFF, 0x008000u);
    EXPECT_NE(s.pixel(200, 235) & 0xFFFFFF, 0x008000u);

    // Turning to the same angle again says nothing; a bad angle is refused.
    g_got.clear();
    EXPECT_TRUE(rotateTo(90, false));
    EXPECT_TRUE(g_got.empty());
    EXPECT_FALSE(rotateTo(45, false));
    DEVMODE small{};
    // Smaller than the 192 bytes used above, so the structure is refused.
    small.dmSize = 100;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &small, nullptr, CDS_TEST, nullptr), DISP_CHANGE_BADPARAM);
}

TEST_F(Shell, AHeldKeyRepeatsOnTheClock) {
    // Time for the key repeat moves when the test advances it, so the 499 ms below are exact
    // however slow the machine is.
    tessaro::kernel::ScopedVirtualClock clock(10000);
    // Bit 30 of lParam says that the key was already down before the message. It is clear on the
    // first press and set on a repeat, which lets one lambda count either kind.
    auto count = [](bool wantRepeats) {
        int n = 0;
        for (auto& g : g_got)
            if (g.msg == WM_KEYDOWN && g.wParam == VK_LEFT && ((g.lParam & (1L << 30)) != 0) == wantRepeats) ++n;
        return n;
    };
    // The repeat thread runs on its own and may reach its wait late: the clock is moved a
    // millisecond at a time until what it posts arrives (bounded).
    auto repeatsReach = [&](int n, int maxMs) {
        for (int ms = 0; ms <= maxMs; ++ms) {
            // After each virtual millisecond the repeat thread gets up to 20 short real waits,
            // about 2 ms, to post its message. Returning as soon as n is reached keeps the clock
            // from running on into a further repeat.
            for (int i = 0; i < 20; ++i) {
                pump();
                if (count(true) >= n) return true;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            tessaro::kernel::advanceVirtualClock(1);
        }
        return false;
    };
    keyDown(VK_LEFT);
    tessaro::kernel::advanceVirtualClock(499);
    pump();
    EXPECT_EQ(count(true), 0) << "no repeat before 500 ms";
    EXPECT_TRUE(repeatsReach(1, 1000));
    EXPECT_TRUE(repeatsReach(2, 1000));
    keyUp(VK_LEFT);
    tessaro::kernel::advanceVirtualClock(1000);
    // Real time for the repeat thread to wake and post, if it wrongly still would. Without this
    // wait the count could be taken too early and pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pump();
    EXPECT_EQ(count(true), 2) << "released: no more repeats";
    EXPECT_EQ(count(false), 1);
}

TEST_F(Shell, ASmallerWindowOnTopShowsTheOneBelowAroundIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // DefWindowProcW fills the background with this brush, so the window needs no paint code. The
    // colour reads back as 0xC80000, as 200 is 0xC8.
    wc.hbrBackground = CreateSolidBrush(RGB(200, 0, 0));
    wc.lpszClassName = L"SmallRed";
    RegisterClassW(&wc);
    // The window covers x 70 to 169 and y 150 to 249. The point (120, 200) checked below is its
    // middle, and (10, 100) lies outside it, where the green owner must still show.
    HWND small = CreateWindowExW(0, L"SmallRed", L"About", WS_VISIBLE, 70, 150, 100, 100, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(small, nullptr);
    pump();
    EXPECT_EQ(currentView().top, small);
    EXPECT_EQ(currentView().title, L"About");
    tessaro::window::Surface s = compose();
    EXPECT_EQ(s.pixel(120, 200) & 0xFFFFFF, 0xC80000u) << "the small window";
    EXPECT_EQ(s.pixel(10, 100) & 0xFFFFFF, 0x008000u) << "its owner around it";
    DestroyWindow(small);
}
