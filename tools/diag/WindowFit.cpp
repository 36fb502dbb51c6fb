/*
 * Cuts off the strip of the window that the menu bar covers, keeping its top left corner and its
 * width.
 */
#include "tools/diag/WindowFit.h"

#include <algorithm>

BOOL FitAboveMenuBar(HWND hWnd, HWND hWndMenuBar) {
    RECT rc, rcMenuBar;
    if (!GetWindowRect(hWnd, &rc) || !GetWindowRect(hWndMenuBar, &rcMenuBar)) return FALSE;
    const LONG lBarHeight = rcMenuBar.bottom - rcMenuBar.top;
    // With the bar from 294 to 320, a window bottom of 320 gives 26; a bottom of 280 gives -14,
    // raised to 0.
    const LONG lOverlap = std::clamp<LONG>(rc.bottom - rcMenuBar.top, 0, lBarHeight);
    if (lOverlap == 0) return TRUE;
    return MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top - lOverlap, FALSE);
}
