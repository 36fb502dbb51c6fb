/*
 * Finds dialog templates, menus and texts through g_hInstance, which must be set beforehand, and
 * fills in the structures that the shell calls expect.
 */
#include "ui/dialogs/DialogCommon.h"

#include "control/ControlGlobals.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"

INT_PTR OpenAppDialog(HWND hwndOwner, UINT nTemplate, DLGPROC pfnProc, LPARAM lParam) {
    HRSRC hRes = FindResourceW(g_hInstance, MAKEINTRESOURCEW(nTemplate), RT_DIALOG);
    if (!hRes) return -1;
    HGLOBAL hData = LoadResource(g_hInstance, hRes);
    if (!hData) return -1;
    // Returns only after the dialog procedure has called EndDialog; a failure to create the dialog
    // also gives -1.
    return DialogBoxIndirectParamW(g_hInstance, LockResource(hData), hwndOwner, pfnProc, lParam);
}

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
    // With SHCMBF_HMENU the shell reads nToolBarId as a menu resource number, not as a toolbar.
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = nMenu;
    mbi.hInstRes = g_hInstance;
    return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
}

int ShowQuestionBox(HWND hwndOwner, UINT nText) {
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, nText, szText, MAX_PATH);
    LoadStringW(g_hInstance, 1, szCaption, MAX_PATH);
    return MessageBoxW(hwndOwner, szText, szCaption, MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
}

// A modal dialog disables its owner when it starts; this undoes that, and OptionsMainProc repeats
// it at every background erase.
void EnableOwner(HWND hDlg) {
    HWND hOwner = GetWindow(hDlg, GW_OWNER);
    if (hOwner && IsWindow(hOwner)) EnableWindow(hOwner, TRUE);
}
