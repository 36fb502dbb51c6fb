// The main screen as the main window procedure reaches it: painting,
// and the pen, key, timer, activation and settings-change handlers. User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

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
