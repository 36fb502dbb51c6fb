// What the three dialogs do alike: the full-screen start with the "ok" button, their
// soft-key bars and the owner that stays enabled. User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Full screen, with an "ok" button in the title bar.
void InitFullScreenDialog(HWND hDlg);
// A soft-key bar of the dialog made from menu nMenu (shown; null on failure).
HWND CreateDialogMenuBar(HWND hDlg, UINT nMenu);
// Enables the dialog's owner window, if it has one.
void EnableOwner(HWND hDlg);
