/*
 * Keeps the pop-up in step with the radio and carries out the menu commands. The two changing
 * items are rebuilt at each opening, so a command that alters the state need not touch the menu.
 * Commands handled here return 1, while unknown ones, and the stop of a recording, go on to
 * DefWindowProcW.
 */
#include "ui/main/MainMenu.h"

#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/MainLayout.h"
#include "control/RadioPower.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/support/AppDialog.h"

namespace {

void Log(LPCWSTR pszText) { OutputDebugStringW(pszText); }

}  // namespace

LRESULT OnInitMenuPopup(HMENU hMenu) {
    // Deleting position 0 moves the next item up, so the same call twice removes the first two.
    // The pop-up must therefore always start with two replaceable items, or fixed entries would be
    // lost.
    DeleteMenu(hMenu, 0, MF_BYPOSITION);
    DeleteMenu(hMenu, 0, MF_BYPOSITION);
    // One state serves both items: with the radio off, the output switch and Record are greyed.
    UINT uState = g_TessaroDrvInterface.IsRadioOn() ? MF_ENABLED : MF_GRAYED;
    WCHAR szText[MAX_PATH];
    LoadStringW(g_hInstance, g_TessaroDrvInterface.IsHeadset() ? 17 : 23, szText, MAX_PATH);
    InsertMenuW(hMenu, 0, MF_BYPOSITION | MF_STRING | uState, ID_MENU_SPEAKER, szText);
    LoadStringW(g_hInstance, 29, szText, MAX_PATH);
    InsertMenuW(hMenu, 1, MF_BYPOSITION | MF_STRING | uState, ID_MENU_RECORD, szText);
    return 0;
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    WCHAR szLine[160];
    wsprintfW(szLine, L"[TESSARO APP]  OnCommand :: wParam = 0x%lx, lParam = 0x%lx \r\n",
              static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
    Log(szLine);
    // The high word tells a menu choice from an accelerator key, so taking the low word alone lets
    // both reach the same case.
    switch (LOWORD(wParam)) {
    case ID_MENU_SCAN:
        Log(L"[TESSARO APP]  OnCommand :: ID_MENU_SCAN \r\n");
        if (g_TessaroDrvInterface.IsRadioOn() && !g_bScanning) {
            // Only a scan closed with IDOK refreshes the presets and goes straight on to the
            // channel list; any other result ends the command here.
            if (OpenAppDialog(hwnd, IDD_SCAN, ScanMainProc, 1) == IDOK) {
                RefreshPresetButtons();
                Log(L"[TESSARO APP]  OnCommand :: ID_MENU_CHANNELS - ScanMainProc return TRUE \r\n");
                OpenAppDialog(hwnd, IDD_CHANNELS, ChannelsMainProc, 0);
            } else {
                Log(L"[TESSARO APP]  OnCommand :: ID_MENU_CHANNELS - ScanMainProc return FLASE \r\n");
            }
        }
        return 1;
    case ID_MENU_SPEAKER:
        g_TessaroDrvInterface.SetHeadset(!g_TessaroDrvInterface.IsHeadset());
        InvalidateLayoutRect(LAYOUT_OUTPUT_AREA);
        return 1;
    case ID_MENU_CHANNELS:
        if (OpenAppDialog(hwnd, IDD_CHANNELS, ChannelsMainProc, 0) == IDOK) RefreshPresetButtons();
        return 1;
    case ID_MENU_OPTIONS:
        OpenAppDialog(hwnd, IDD_OPTIONS, OptionsMainProc, 0);
        return 1;
    case ID_MENU_EXIT:
        // SendMessageW returns only after WM_CLOSE has been handled, so the window may already be
        // gone; hwnd must not be used after it.
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 1;
    case ID_MENU_DELETE_FAVORITE:
        g_bDeleteFavoriteMode = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 1;
    case ID_MENU_RECORD:
        // The stop command makes the same RecordOnOff call, so the status test keeps Record from
        // acting on a recording that is under way or being saved.
        if (g_TessaroDrvInterface.IsRadioOn() && g_Recording.nRecordingStatus == 0) {
            RecordOnOff();
            InvalidateLayoutRect(LAYOUT_RECORDING_TIME);
            InvalidateLayoutRect(LAYOUT_RECORDING_DOT);
            InvalidateLayoutRect(LAYOUT_RECORDING_AREA);
        }
        return 1;
    case ID_MENU_RECORD_STOP:
        RecordOnOff();
        return DefWindowProcW(hwnd, WM_COMMAND, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, WM_COMMAND, wParam, lParam);
    }
}
