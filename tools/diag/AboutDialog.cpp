/*
 * Runs the About box as a dialog procedure. The shell sizes the dialog to the full screen when it
 * opens, and each WM_SIZE then chooses a template and lets RelayoutDialog move the existing
 * controls. OK and WM_CLOSE end it.
 */
#include "tools/diag/AboutDialog.h"

#include "platform/shell/Shell.h"
#include "tools/diag/DiagGlobals.h"
#include "tools/diag/DiagResources.h"
#include "tools/diag/RelayoutDialog.h"

INT_PTR CALLBACK AboutMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO shidi{};
        shidi.dwMask = SHIDIM_FLAGS;
        shidi.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU;
        shidi.hDlg = hDlg;
        SHInitDialog(&shidi);
        return TRUE;
    }
    case WM_SIZE: {
        // A square screen counts as wide: 240 x 320 gives false, 320 x 240 and 240 x 240 give
        // true.
        const bool bWide = GetSystemMetrics(SM_CXSCREEN) >= GetSystemMetrics(SM_CYSCREEN);
        RelayoutDialog(g_hInst, hDlg, bWide ? IDD_ABOUTBOX_WIDE : IDD_ABOUTBOX);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(hDlg, message);
        return TRUE;
    default:
        return FALSE;
    }
}
