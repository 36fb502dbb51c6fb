/*
 * Thin wrappers over Windows Mobile shell and window calls; they keep no state, so a caller that
 * needs its soft-key bar again must store the handle returned to it.
 */
#include "ui/dialogs/DialogCommon.h"

#include "app/state/ControlGlobals.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"

void InitFullScreenDialog(HWND hDlg) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = hDlg;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
}

HWND CreateDialogMenuBar(HWND hDlg, UINT nMenu) {
    SHMENUBARINFO mbi{};
    mbi.cbSize = sizeof mbi;
    mbi.hwndParent = hDlg;
    // SHCMBF_HMENU makes nToolBarId name a menu resource, not a toolbar.
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = nMenu;
    mbi.hInstRes = g_hInstance;
    return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
}

void EnableOwner(HWND hDlg) {
    HWND hOwner = GetWindow(hDlg, GW_OWNER);
    if (hOwner && IsWindow(hOwner)) EnableWindow(hOwner, TRUE);
}
