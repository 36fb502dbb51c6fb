// The scan dialog.
#include "ui/dialogs/Dialogs.h"

#include "control/ControlGlobals.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/window/Window.h"

std::atomic<HWND> g_hScanDlg{nullptr};
std::atomic<HWND> g_hScanStopBar{nullptr};
std::atomic<HWND> g_hScanDoneBar{nullptr};

void ScanChangeMenuBar(int nMenuBar) {
    HWND hStop = g_hScanStopBar;
    HWND hDone = g_hScanDoneBar;
    if (nMenuBar == IDM_SCAN_STOP_MENU) {
        if (hStop) ShowWindow(hStop, SW_SHOW);
        if (hDone) ShowWindow(hDone, SW_HIDE);
        g_bScanning = 1;
    } else if (nMenuBar == IDM_SCAN_DONE_MENU) {
        if (hDone) ShowWindow(hDone, SW_SHOW);
        if (hStop) ShowWindow(hStop, SW_HIDE);
        g_bScanning = 0;
    }
    HWND hDlg = g_hScanDlg;
    if (hDlg) InvalidateRect(hDlg, nullptr, FALSE);
    OutputDebugStringW(L"[TESSARO APP] ChangeMenuBar()  \r\n");
}

INT_PTR CALLBACK ScanMainProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
