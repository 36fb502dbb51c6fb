// The dialogs of the main menu: the scan, the channel list and the options.
#pragma once

#include "app/state/CommandIds.h"
#include "app/state/ScanState.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

#include <atomic>

INT_PTR CALLBACK ScanMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChannelsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The scan pictures: five animation frames (333..337), then the finished picture (338).
#define SCAN_PICTURE_COUNT 6
extern int g_nScanFrame;
extern HBITMAP g_hScanPictures[SCAN_PICTURE_COUNT];

// The scan dialog's bar switch, called from the dialog and from the self-tune worker:
// 306 shows the Stop bar and sets g_bScanning, 307 shows the Done bar and clears it; any
// other number changes neither. The dialog is invalidated in every case. 307 marks the end
// of the worker's run, so it also enables Done (a Stop greys it until then).
void ScanChangeMenuBar(int nMenuBar);
