// The main window ends where its menu bar begins.
#pragma once

#include "platform/window/Window.h"

// Shrinks hWnd by the menu bar's height where the window reaches into the bar: by the
// whole height on a shell that gives a default window the screen down to its bottom
// edge, by nothing on this phone's shell, which already leaves the soft-key bar free (so
// the client area stays 240 x 348, or 400 x 188 turned). FALSE when either window is gone.
BOOL FitAboveMenuBar(HWND hWnd, HWND hWndMenuBar);
