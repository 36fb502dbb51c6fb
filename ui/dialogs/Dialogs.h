// The dialogs of the main menu: the scan, the channel list and the options.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

#include <atomic>

#define IDD_CHANNELS 200
#define IDD_OPTIONS 202
#define IDD_SCAN 306

// Menus of the scan dialog and their soft keys.
#define IDM_SCAN_STOP_MENU 306
#define IDM_SCAN_DONE_MENU 307
#define ID_STOP 32780
#define ID_SCAN_FRAME_TIMER 32781
#define ID_SCAN_DONE 32782

INT_PTR CALLBACK ScanMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChannelsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The scan dialog's window (kept after it ended) and its two bars.
extern std::atomic<HWND> g_hScanDlg;
extern std::atomic<HWND> g_hScanStopBar;
extern std::atomic<HWND> g_hScanDoneBar;

// The scan pictures: five animation frames (333..337), then the finished picture (338).
#define SCAN_PICTURE_COUNT 6
extern int g_nScanFrame;
extern HBITMAP g_hScanPictures[SCAN_PICTURE_COUNT];
// Set by Stop (or a stop request) until the next scan starts: the worker has been asked to
// end and the dialog shows the finished screen while g_bScanning waits for the worker.
extern std::atomic<bool> g_bScanStopRequested;

// The scan dialog's bar switch, called from the dialog and from the self-tune worker:
// 306 shows the Stop bar and sets g_bScanning, 307 shows the Done bar and clears it; any
// other number changes neither. The dialog is invalidated in every case. 307 marks the end
// of the worker's run, so it also enables Done (a Stop greys it until then).
void ScanChangeMenuBar(int nMenuBar);
