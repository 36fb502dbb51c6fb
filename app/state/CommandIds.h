// The commands of the main window's menus, the dialogs' templates, and the scan dialog's
// menus, soft keys and timer: numbers of the program's resources that the screens, the
// workers and the program all name.
#pragma once

// Commands of the main window's menus.
#define ID_MENU_SCAN 30000
#define ID_MENU_SPEAKER 30002
#define ID_MENU_CHANNELS 30005
#define ID_MENU_OPTIONS 30007
#define ID_MENU_EXIT 32779
#define ID_MENU_DELETE_FAVORITE 32787
#define ID_MENU_RECORD 32788
#define ID_MENU_RECORD_STOP 32789

// Dialog templates.
#define IDD_CHANNELS 200
#define IDD_OPTIONS 202
#define IDD_SCAN 306

// Menus of the scan dialog and their soft keys.
#define IDM_SCAN_STOP_MENU 306
#define IDM_SCAN_DONE_MENU 307
#define ID_STOP 32780
#define ID_SCAN_FRAME_TIMER 32781
#define ID_SCAN_DONE 32782
