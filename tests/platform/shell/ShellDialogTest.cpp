// Full-screen dialogs: the empty menu bar that SHInitDialog gives a dialog on request.
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs during static initialisation, ahead of the tests, so the variable is in place before a
// dialog is opened. The last argument overwrites a value inherited from the environment.
const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// Filled by InitProc while the dialog exists and read after it has closed. keysShown starts as
// true, so the check for false fails if InitProc never got that far.
struct Seen {
    bool barWhileUp = false;
    bool keysShown = true;
    bool fullScreen = false;
    HWND bar = nullptr;
};
Seen g_seen;
DWORD g_flags = 0;

INT_PTR CALLBACK InitProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    SHINITDLGINFO info{SHIDIM_FLAGS, hDlg, g_flags};
    SHInitDialog(&info);
    ShowWindow(hDlg, SW_SHOW);
    g_seen.bar = SHFindMenuBar(hDlg);
    g_seen.barWhileUp = g_seen.bar != nullptr;
    const auto view = tessaro::shell::currentView();
    g_seen.keysShown = view.keys[0].present || view.keys[1].present;
    RECT rc;
    GetClientRect(hDlg, &rc);
    g_seen.fullScreen = rc.right == 240 && rc.bottom == 348;
    // Ending the dialog from its own WM_INITDIALOG lets the modal call return without input, so
    // the observations have to be complete by here.
    EndDialog(hDlg, IDOK);
    return TRUE;
}

TEST(ShellDialog, EmptyMenuGivesTheDialogABarWithoutKeysThatGoesWithIt) {
    const char* tmpl = "DIALOG 0 0 100 60\nLTEXT \"x\" 10 4 4 40 8\n";
    g_flags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU;
    ASSERT_EQ(DialogBoxIndirectParamW(nullptr, tmpl, nullptr, InitProc, 0), IDOK);
    EXPECT_TRUE(g_seen.barWhileUp);
    EXPECT_FALSE(g_seen.keysShown);
    EXPECT_TRUE(g_seen.fullScreen);
    // The handle outlives the dialog on purpose: it must no longer name a window.
    EXPECT_FALSE(IsWindow(g_seen.bar));

    g_seen = {};
    g_flags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    ASSERT_EQ(DialogBoxIndirectParamW(nullptr, tmpl, nullptr, InitProc, 0), IDOK);
    EXPECT_FALSE(g_seen.barWhileUp);
}

}  // namespace
