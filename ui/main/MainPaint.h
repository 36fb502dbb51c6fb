// Painting of the main screen. OnPaint (MainScreen.h) composes a whole frame in an
// off-screen bitmap and copies it to the window in one blit, so the screen never shows a
// half-drawn frame; the pieces below draw into that frame. User-interface thread only.
#pragma once

#include "platform/gdi/Gdi.h"

// Composes and copies one frame to hdc at (0, 0), the client size of the orientation:
// what OnPaint does between BeginPaint and EndPaint.
void PaintMainScreen(HDC hdc);
// Draws every element of the screen, in its order of overlap, into hdcFrame (a memory DC
// of the client size with a transparent background mode); hdcSource is a memory DC used
// only to hold the bitmaps being copied.
void DrawMainFrame(HDC hdcFrame, HDC hdcSource);
// The six preset buttons with their texts and marks.
void DrawPresetButtons(HDC hdcFrame, HDC hdcSource);
// The volume bar panel with its held mark, level segments and bubble.
void DrawVolumeBar(HDC hdcFrame, HDC hdcSource);

// Small drawing steps the pieces share.
// A bitmap at its natural size with the magenta key; a null bitmap draws nothing.
void DrawKeyedBitmap(HDC hdcFrame, HDC hdcSource, int x, int y, HBITMAP hBitmap);
// A text in a box with font and colour; the previous font is selected back.
void DrawScreenText(HDC hdc, HFONT hFont, COLORREF crText, LPCWSTR pszText, RECT rcBox, UINT uFormat);
// A PNG resource of the program scaled into the rectangle.
void DrawSkinPng(HDC hdc, const RECT& rc, WORD wResourceId);

// Colours of the main screen's texts.
inline constexpr COLORREF g_crMainText = RGB(255, 255, 255);
inline constexpr COLORREF g_crFirstPresetNote = RGB(169, 169, 169);
inline constexpr COLORREF g_crVolumeNumber = RGB(20, 125, 206);
