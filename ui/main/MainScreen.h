// The main screen as the main window procedure reaches it: the skin and fonts, painting,
// and the pen, key, timer, activation and settings-change handlers. User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Skin and fonts, made when the main window is created and freed when it is destroyed.
BOOL LoadMainBitmaps();
void UnloadMainBitmaps();
void CreateMainFonts();
void DeleteMainFonts();

void OnPaint(HWND hwnd);

void OnLButtonDown(HWND hwnd, int x, int y);
void OnMouseMove(HWND hwnd, int x, int y);
void OnLButtonUp(HWND hwnd, int x, int y);
void OnKeyDown(HWND hwnd, UINT nKey);
void OnKeyUp(HWND hwnd, UINT nKey);
void OnTimer(HWND hwnd, UINT_PTR nTimerId);
// nState: the low 16 bits of WM_ACTIVATE's wParam; hwndOther: its lParam.
void OnActivate(HWND hwnd, UINT nState, HWND hwndOther);
// Reads the orientation and lays the screen out for it.
void OnSettingChange(HWND hwnd);
// Timer callback of ID_REC_IDLE_TIMER: keeps the device awake while a recording runs.
void CALLBACK IdleTimerResetProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
