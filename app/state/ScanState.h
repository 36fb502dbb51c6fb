// The scan dialog as the workers and the notifications reach it: its window and bars, the
// stop request, and its bar switch, which the dialog registers.
//
// Threads: the handles are written by the UI thread and read by the self-tune worker and
// the notification callbacks; each is an atomic word.
#pragma once

#include "platform/window/WindowTypes.h"

#include <atomic>

// The scan dialog's window (kept after it ended) and its two bars.
extern std::atomic<HWND> g_hScanDlg;
extern std::atomic<HWND> g_hScanStopBar;
extern std::atomic<HWND> g_hScanDoneBar;

// Set by Stop (or a stop request) until the next scan starts: the worker has been asked to
// end and the dialog shows the finished screen while g_bScanning waits for the worker.
extern std::atomic<bool> g_bScanStopRequested;

// The scan dialog's bar switch lives with the dialog, above the workers that call it; the
// dialog's layer hands it in at start-up. Null (the default) skips the call.
using SCANMENUBARPROC = void (*)(int nMenuBar);
void SetScanMenuBarProc(SCANMENUBARPROC pfnChangeMenuBar);
// Calls the registered bar switch with nMenuBar (any thread).
void ScanMenuBar(int nMenuBar);
