// What the three dialogs do alike: opening a dialog of the program's resources, the
// full-screen start with the "ok" button, their soft-key bars, the question box and the
// owner that stays enabled. User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Opens dialog template nTemplate of the program modally, owned by hwndOwner; the
// dialog's result, or -1 when the template cannot be found.
INT_PTR OpenAppDialog(HWND hwndOwner, UINT nTemplate, DLGPROC pfnProc, LPARAM lParam);
// Full screen, with an "ok" button in the title bar.
void InitFullScreenDialog(HWND hDlg);
// A soft-key bar of the dialog made from menu nMenu (shown; null on failure).
HWND CreateDialogMenuBar(HWND hDlg, UINT nMenu);
// Yes/No warning box with text nText and caption 1, brought to the front.
int ShowQuestionBox(HWND hwndOwner, UINT nText);
// Enables the dialog's owner window, if it has one.
void EnableOwner(HWND hDlg);
