/*
 * Handles the main window's messages. Creation makes the menu bar, sets up the activation record
 * and sends the command to the radio, all before CreateWindowW returns, so the command, the text
 * and g_hInst must be in the globals by then. Painting only draws that text; destruction turns the
 * radio off and ends the message loop.
 */
#include "tools/diag/DiagWindow.h"

#include "platform/gdi/Gdi.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/shell/Shell.h"
#include "tools/diag/AboutDialog.h"
#include "tools/diag/DiagGlobals.h"
#include "tools/diag/DiagRadio.h"
#include "tools/diag/DiagResources.h"

namespace {

void OnCreate(HWND hWnd) {
    SHMENUBARINFO mbi{};
    mbi.cbSize = sizeof mbi;
    mbi.hwndParent = hWnd;
    mbi.dwFlags = SHCMBF_HMENU;
    // With SHCMBF_HMENU set, this number names a menu resource and not a toolbar.
    mbi.nToolBarId = IDR_MENU;
    mbi.hInstRes = g_hInst;
    // Null makes start-up skip the fitting and OnDestroy skip the bar.
    g_hWndMenuBar = SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;

    g_sai = SHACTIVATEINFO{};
    g_sai.cbSize = 12;
    OutputDebugStringW(g_szDisplay);
    ApplyCommand(g_DiagCommand);
}

void OnPaint(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT rt{10, 10, 200, 200};
    // The length -1 relies on the terminator, and without DT_SINGLELINE the CR LF pairs in the
    // text start new lines.
    DrawTextW(hdc, g_szDisplay, -1, &rt, DT_LEFT | DT_TOP);
    EndPaint(hWnd, &ps);
}

void OnDestroy() {
    TurnRadioOff();
    // A second WM_DESTROY (a newer copy asking again while this one ends) finds no bar.
    if (HWND hBar = g_hWndMenuBar) {
        g_hWndMenuBar = nullptr;
        DestroyWindow(hBar);
    }
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK WndMainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(hWnd);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_CLOSE:
            // Takes the same way out as a close from the shell: DefWindowProcW answers WM_CLOSE by
            // destroying the window, which leads to OnDestroy.
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case ID_HELP_ABOUT:
            DialogBoxW(g_hInst, MAKEINTRESOURCEW(IDD_ABOUTBOX), hWnd, AboutMainProc);
            return 0;
        default:
            return DefWindowProcW(hWnd, message, wParam, lParam);
        }
    case WM_PAINT:
        OnPaint(hWnd);
        return 0;
    case WM_ACTIVATE:
        SHHandleWMActivate(hWnd, wParam, lParam, &g_sai, FALSE);
        return 0;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(hWnd, wParam, lParam, &g_sai);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
}
