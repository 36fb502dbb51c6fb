/*
 * Shows the requested bar, hides the other, then has the main window repaint.
 */
#include "app/state/MenuBars.h"

#include "app/state/ControlGlobals.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/window/Window.h"

namespace {

void Log(LPCWSTR pszText) { OutputDebugStringW(pszText); }

}  // namespace

void ChangeMenuBar(int nMenuBar) {
    Log(L"[TESSARO APP] ChangeMenuBar()  \r\n");
    HWND hMain = g_hMainMenuBar;
    HWND hRecord = g_hRecordMenuBar;
    if (nMenuBar == IDM_MAIN_MENU) {
        // A bar whose handle is null is skipped, so the other one is still switched.
        if (hMain) ShowWindow(hMain, SW_SHOW);
        if (hRecord) ShowWindow(hRecord, SW_HIDE);
    } else if (nMenuBar == IDM_RECORD_MENU) {
        if (hRecord) ShowWindow(hRecord, SW_SHOW);
        if (hMain) ShowWindow(hMain, SW_HIDE);
    } else {
        return;
    }
    HWND hwnd = g_hMainWnd;
    // FALSE leaves the background unerased before the repaint.
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}
