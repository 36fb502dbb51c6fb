/*
 * Checks how screen orientations map to the two layout modes, and what enabling or greying a soft
 * key does to the menu bar and the debug log. A static initialiser selects the run without a
 * display before any test starts. The orientation test goes through ChangeDisplaySettingsEx and
 * reads the mode back after each turn. The soft key test needs an owner window and a menu bar
 * first, and then compares both the shell's view of the keys and the captured log text.
 */
#include "app/state/DisplayMode.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "ui/support/SoftKey.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// dmFields names the orientation as the one valid member, so the zeroed size and colour depth are
// not taken as a request.
LONG turn(DWORD orientation) {
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_DISPLAYORIENTATION;
    dm.dmDisplayOrientation = orientation;
    return ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr);
}

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

}  // namespace

TEST(DisplayMode, HalfTurnsArePortraitQuarterTurnsLandscape) {
    struct Case {
        DWORD orientation;
        int mode;
    };
    // DMDO_0 comes last on purpose: it leaves the screen upright, and the refused turn below must
    // then still read as mode 0.
    for (Case c : {Case{DMDO_90, 1}, Case{DMDO_180, 0}, Case{DMDO_270, 1}, Case{DMDO_0, 0}}) {
        ASSERT_EQ(turn(c.orientation), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(GetDisplayMode(), c.mode) << "orientation " << c.orientation;
    }
    EXPECT_EQ(turn(3), DISP_CHANGE_BADMODE);
    EXPECT_EQ(GetDisplayMode(), 0);
}

TEST(SoftKey, GreyingLeavesTheKeyShownAndLogsTheResult) {
    SHInitExtraControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = L"SoftKeyOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, L"SoftKeyOwner", L"Channels", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    SHMENUBARINFO mbi{};
    mbi.cbSize = 36;
    mbi.hwndParent = owner;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = 300;
    ASSERT_TRUE(SHCreateMenuBar(&mbi));

    // Capture starts after the menu bar exists, so the exact comparison at the end sees the lines
    // of the EnableSoftkey calls and nothing from the set-up.
    tessaro::kernel::setDebugCapture(true);
    tessaro::kernel::clearCapturedDebugOutput();
    EXPECT_EQ(EnableSoftkey(mbi.hwndMB, 30000, FALSE), 1);
    auto v = tessaro::shell::currentView();
    EXPECT_TRUE(v.keys[0].present);
    EXPECT_FALSE(v.keys[0].enabled);
    EXPECT_EQ(EnableSoftkey(mbi.hwndMB, 30000, TRUE), 1);
    EXPECT_TRUE(tessaro::shell::currentView().keys[0].enabled);
    // A command the bar does not have changes nothing; the log shows the answer.
    EXPECT_EQ(EnableSoftkey(mbi.hwndMB, 32783, FALSE), 1);
    EXPECT_TRUE(tessaro::shell::currentView().keys[0].enabled);
    // The return value is 1 even with no menu bar at all, so it does not tell whether the key
    // changed. Only the logged hr does: 0x1 for the first two calls, 0x0 for the unknown command
    // and the null bar.
    EXPECT_EQ(EnableSoftkey(nullptr, 30000, FALSE), 1);
    std::wstring log = tessaro::kernel::capturedDebugOutput();
    tessaro::kernel::setDebugCapture(false);
    EXPECT_EQ(log,
              L"[TESSARO APP] EnableSoftkey() bEnable = 0, buttonInfo.fsState = 16 hr = 0x1 \r\n"
              L"[TESSARO APP] EnableSoftkey() bEnable = 1, buttonInfo.fsState = 4 hr = 0x1 \r\n"
              L"[TESSARO APP] EnableSoftkey() bEnable = 0, buttonInfo.fsState = 16 hr = 0x0 \r\n"
              L"[TESSARO APP] EnableSoftkey() bEnable = 0, buttonInfo.fsState = 16 hr = 0x0 \r\n");
    DestroyWindow(owner);
}
