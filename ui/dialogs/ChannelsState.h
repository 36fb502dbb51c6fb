// The channel list dialog's state, shared by its window procedure, its painting and its
// scrolling: the dialog and its bars, the mode, the scroll position and the pen, the back
// button and the row bitmaps. The dialog exists at most once; everything here is touched
// by the user-interface thread only.
#pragma once

#include "app/state/TouchButton.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

// Soft-key menus and their commands.
#define IDM_CHANNELS_MENU 300
#define IDM_DELETE_MENU 208
#define ID_MENU_DELETE_MODE 32786
#define ID_MENU_DELETE_ALL 32783
#define ID_MENU_DELETE_DONE 32784

// Modes of g_nChannelsMode.
#define CHANNELS_MODE_NORMAL 0
#define CHANNELS_MODE_DELETE 2

// Touch phases of g_nTouchPhase.
#define TOUCH_RELEASED 0
#define TOUCH_MOVING 1
#define TOUCH_PRESSED 2
#define TOUCH_DELETED 3

// The motion timers, each with a period of 1 ms.
#define ID_TIMER_BOUNCE_TOP 333
#define ID_TIMER_BOUNCE_BOTTOM 334
#define ID_TIMER_GLIDE 335
#define ID_TIMER_SETTLE 336

// The row bitmaps, in the order of g_hChannelBitmaps.
enum CHANNEL_BITMAP {
    CHBMP_RADIO = 0,      // 341
    CHBMP_PRESET,         // 342
    CHBMP_PLAY,           // 343
    CHBMP_RADIO_HOT,      // 361
    CHBMP_PRESET_HOT,     // 362
    CHBMP_PLAY_HOT,       // 363
    CHBMP_THUMB,          // 331
    CHBMP_TRACK,          // 332
    CHBMP_HIGHLIGHT_P,    // 359
    CHBMP_HIGHLIGHT_L,    // 360
    CHBMP_COUNT
};

// One orientation's list geometry (client pixels; row boxes are offsets from the row top).
struct CHANNELS_LAYOUT {
    SIZE sizeFrame;        // the off-screen image
    int nListTop;          // first row's top when scrolled to the start
    int nRowHeight;
    int nRowsFit;
    int nListHeight;       // nRowsFit * nRowHeight
    POINT ptIcon;          // x, y offset
    int nFreqLeft, nFreqRight;
    int nMhzLeft, nMhzRight;
    RECT rcHit;            // left, top offset, right, bottom offset
    RECT rcDelete;         // likewise
    RECT rcTrack;          // x, y, width, height
};

extern const CHANNELS_LAYOUT g_ChannelsLayout[2];
// The layout of the orientation in g_nDisplayMode (portrait for any other value).
const CHANNELS_LAYOUT& ChannelsLayout();

extern const RECT g_rcChannelsBack;         // back button, both orientations
extern const RECT g_rcChannelsListLabel;    // "FM 1" / "FM 2"
extern const RECT g_rcChannelsTitle;        // "Channels"
extern const RECT g_rcChannelsDeleteTitle;  // "Delete mode"

extern HWND g_hChannelsDlg;
extern HWND g_hChannelsBar;
extern HWND g_hDeleteBar;
extern int g_nChannelsMode;
extern float g_fScrollPos;
extern int g_nSelectedRow;
extern POINT pt;
// The list's own pen-down flag (the main screen keeps a g_bPenDown of its own).
extern BOOL g_bChannelsPenDown;
extern BOOL g_bKeyScrolled;
extern int g_nTouchPhase;
extern float g_fLastMoveDelta;
extern CTouchButton btnBack;
extern HBITMAP g_hChannelBitmaps[CHBMP_COUNT];

// Scrolling state (see ChannelScroll.cpp).
extern float g_fLastPenY;
extern int g_nPenDownY;
extern float g_fReleasePos;
extern float g_fLastStep;

// The bottom limit L: the most negative scroll position at which the last of n rows ends
// at the bottom of the list area (positive when the list is shorter than the area).
int ChannelsBottomLimit(LONG nCount);
// Top of row i at the current scroll position.
int ChannelsRowTop(int i);
// The list row under the point at the current scroll position, or -1. Only points below
// the list top and inside the visible list area count (the title band covers the rest).
int ChannelsRowAt(POINT ptAt);

// 300 shows the normal bar, 208 the delete-mode bar; the dialog is invalidated.
void Channels_ChangeMenuBar(int nMenuBar);
void UnloadChannelBitmaps();

void Channels_OnPaint(HWND hDlg);

// Pen, keys and timers of the list.
void Channels_OnLButtonDown(HWND hDlg, int x, int y);
void Channels_OnMouseMove(HWND hDlg, int x, int y);
void Channels_OnLButtonUp(HWND hDlg, int x, int y);
void Channels_OnKeyDown(HWND hDlg, UINT nKey);
void Channels_OnKeyUp(HWND hDlg, UINT nKey);
void Channels_OnTimer(HWND hDlg, UINT_PTR nTimerId);
// Stops the glide and the bounces (not the settle).
void Channels_StopMotionTimers(HWND hDlg);
