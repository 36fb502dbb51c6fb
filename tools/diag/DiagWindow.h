// The tool's main window: it applies the command when it is created, shows the display
// text, opens About, and turns the radio off when it is destroyed - also when a newer
// copy of the tool sends it WM_DESTROY.
#pragma once

#include "platform/window/Window.h"

LRESULT CALLBACK WndMainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
