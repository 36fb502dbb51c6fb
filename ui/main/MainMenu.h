// The main window's soft-key bars and menu commands.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

#define ID_MENU_SCAN 30000
#define ID_MENU_SPEAKER 30002
#define ID_MENU_CHANNELS 30005
#define ID_MENU_OPTIONS 30007
#define ID_MENU_EXIT 32779
#define ID_MENU_DELETE_FAVORITE 32787
#define ID_MENU_RECORD 32788
#define ID_MENU_RECORD_STOP 32789

// 4 shows the main bar, 209 the recording bar; any other number changes nothing.
void ChangeMenuBar(int nMenuBar);
// Rebuilds the pop-up's first two items (output switch and Record) at each opening.
LRESULT OnInitMenuPopup(HMENU hMenu);
LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
