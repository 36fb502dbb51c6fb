// The main window's soft-key bars and menu commands.
#pragma once

#include "app/state/CommandIds.h"
#include "app/state/MenuBars.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"


// Rebuilds the pop-up's first two items (output switch and Record) at each opening.
LRESULT OnInitMenuPopup(HMENU hMenu);
LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
