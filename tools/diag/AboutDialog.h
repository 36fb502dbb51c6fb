// The About dialog: full screen with the shell's Done button, laid out for the screen as
// it is turned (template 106 when at least as wide as high, else 105).
#pragma once

#include "platform/window/Window.h"

INT_PTR CALLBACK AboutMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
