// The main window's height beside its menu bar, and the About dialog laid out anew for
// the screen as it is turned.
#include "platform/base/DeviceFolder.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "tools/diag/DiagResources.h"
#include "tools/diag/RelayoutDialog.h"
#include "tools/diag/WindowFit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Adds no behaviour of its own, so the sizes measured below come from the window system and
// FitAboveMenuBar alone.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class DiagLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* base = std::getenv("TESSARO_DEVICE");
        const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp/tessaro-diag-layout");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"DiagLayoutTest";
        RegisterClassW(&wc);
    }
    // The orientation belongs to the screen, not to a test's window. Resetting it here also covers
    // a test that stops at a failed assertion while the screen is turned.
    void TearDown() override { ChangeOrientation(DMDO_0); }

    static void ChangeOrientation(DWORD orientation) {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        // Only the members named in dmFields count, so the zeroes in the rest of the structure ask
        // for no other change.
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = orientation;
        ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
    }

    static HWND MenuBarOf(HWND hWnd) {
        SHMENUBARINFO mbi{};
        mbi.cbSize = sizeof mbi;
        mbi.hwndParent = hWnd;
        // With this flag nToolBarId names a menu resource instead of a toolbar. If the bar cannot
        // be created, the function returns null and the caller's assertion stops the test.
        mbi.dwFlags = SHCMBF_HMENU;
        mbi.nToolBarId = IDR_MENU;
        return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
    }
};

TEST_F(DiagLayout, DefaultWindowAlreadyEndsAboveTheSoftKeyBar) {
    for (DWORD orientation : {DMDO_0, DMDO_90}) {
        ChangeOrientation(orientation);
        HWND hWnd = CreateWindowW(L"DiagLayoutTest", L"fit", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        HWND hBar = MenuBarOf(hWnd);
        ASSERT_TRUE(hBar);
        RECT rcBar;
        ASSERT_TRUE(GetWindowRect(hBar, &rcBar));
        EXPECT_EQ(rcBar.bottom - rcBar.top, 26);
        // The fit must report success even when the window already ends at the bar and nothing has
        // to change.
        EXPECT_TRUE(FitAboveMenuBar(hWnd, hBar));
        RECT rc;
        GetClientRect(hWnd, &rc);
        const bool portrait = orientation == DMDO_0;
        EXPECT_EQ(rc.right, portrait ? 240 : 400);
        // The 26 pixels above the window and the 26 of the bar come off the screen height: 400 -
        // 52 = 348 upright, 240 - 52 = 188 turned.
        EXPECT_EQ(rc.bottom, portrait ? 348 : 188);
        RECT rcWindow;
        GetWindowRect(hWnd, &rcWindow);
        EXPECT_EQ(rcWindow.bottom, rcBar.top);
        DestroyWindow(hWnd);
    }
}

TEST_F(DiagLayout, WindowReachingIntoTheBarShrinksByItsHeight) {
    // The window runs from 26 to 26 + 374 = 400, the bottom of the screen, and so covers the bar.
    // Less the bar's 26 pixels, 348 remain.
    HWND hWnd = CreateWindowW(L"DiagLayoutTest", L"tall", WS_VISIBLE, 0, 26, 240, 374, nullptr, nullptr, nullptr, nullptr);
    HWND hBar = MenuBarOf(hWnd);
    ASSERT_TRUE(hBar);
    EXPECT_TRUE(FitAboveMenuBar(hWnd, hBar));
    RECT rc;
    GetClientRect(hWnd, &rc);
    EXPECT_EQ(rc.bottom, 348);
    DestroyWindow(hWnd);
    // The handle no longer names a window, and the fit has to report that as failure.
    EXPECT_FALSE(FitAboveMenuBar(hWnd, hBar));
}

// Runs body inside a modal dialog made from template text, then ends it.
std::function<void(HWND)> g_body;
// Works during WM_INITDIALOG, when the controls already exist. EndDialog at this point closes the
// dialog without waiting for any input.
INT_PTR CALLBACK BodyProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    g_body(hDlg);
    EndDialog(hDlg, IDOK);
    return TRUE;
}
// The body travels through g_body, so only one dialog can run at a time. The IDOK result proves
// that the dialog was created and the body returned; a failed ASSERT inside the body leaves only
// the body, and the dialog still ends.
void InDialog(const char* templateText, std::function<void(HWND)> body) {
    g_body = std::move(body);
    EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), templateText, nullptr, BodyProc, 0), IDOK);
}

// Turns screen coordinates into the dialog's client coordinates, so the expected numbers hold
// wherever the dialog is placed.
RECT ControlRect(HWND hDlg, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(hDlg, id), &rc);
    POINT origin{0, 0};
    ClientToScreen(hDlg, &origin);
    return RECT{rc.left - origin.x, rc.top - origin.y, rc.right - origin.x, rc.bottom - origin.y};
}

TEST_F(DiagLayout, AboutMovesItsTextsBesideTheIconAndBack) {
    HINSTANCE hInst = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(hInst, MAKEINTRESOURCEW(IDD_ABOUTBOX), RT_DIALOG);
    ASSERT_TRUE(res);
    const char* portrait = static_cast<const char*>(LockResource(LoadResource(hInst, res)));
    InDialog(portrait, [&](HWND hDlg) {
        // Altered on purpose: the original text found again below shows that the new layout sets
        // the texts from its template as well as the positions.
        SetDlgItemTextW(hDlg, IDC_ABOUT_VERSION, L"changed");
        ASSERT_TRUE(RelayoutDialog(hInst, hDlg, IDD_ABOUTBOX_WIDE));
        // 48,12 and 48,24 dialog units: 6 pixels a 4 units across, 13 a 8 units down.
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).left, 72);
        // Fractions are cut off: 12 * 13 / 8 = 19.5 gives 19, while 24 * 13 / 8 is exactly 39.
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).top, 19);
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_NOTE).top, 39);
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_ICON).left, 18);
        WCHAR text[64];
        GetWindowTextW(GetDlgItem(hDlg, IDC_ABOUT_VERSION), text, 64);
        EXPECT_STREQ(text, L"TessaroDiag Version 1.0");
        EXPECT_TRUE(SendDlgItemMessageW(hDlg, IDC_ABOUT_ICON, STM_GETIMAGE, IMAGE_ICON, 0));

        ASSERT_TRUE(RelayoutDialog(hInst, hDlg, IDD_ABOUTBOX));
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).left, 18);
        // 36 units down give 36 * 13 / 8 = 58.5, cut to 58.
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).top, 58);
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_NOTE).top, 78);
    });
}

TEST_F(DiagLayout, LayoutWithAMissingControlFailsAndMovesNothing) {
    // Lacks the note that the wide layout also places. The version text must stay at 18,58, so the
    // controls have to be checked before the first one is moved.
    const char* twoOfThree =
        "DIALOG 0 0 156 129\n"
        "ICON 101 201 12 12 21 20\n"
        "LTEXT \"v\" 202 12 36 140 8\n";
    InDialog(twoOfThree, [&](HWND hDlg) {
        EXPECT_FALSE(RelayoutDialog(GetModuleHandleW(nullptr), hDlg, IDD_ABOUTBOX_WIDE));
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).left, 18);
        EXPECT_EQ(ControlRect(hDlg, IDC_ABOUT_VERSION).top, 58);
        // An id without a dialog template must fail as well.
        EXPECT_FALSE(RelayoutDialog(GetModuleHandleW(nullptr), hDlg, 999));
    });
}

}  // namespace
