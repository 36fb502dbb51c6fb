/*
 * Defines the scan dialog's shared state and forwards bar switches to the registered function.
 */
#include "app/state/ScanState.h"

std::atomic<HWND> g_hScanDlg{nullptr};
std::atomic<HWND> g_hScanStopBar{nullptr};
std::atomic<HWND> g_hScanDoneBar{nullptr};
std::atomic<bool> g_bScanStopRequested{false};

namespace {

std::atomic<SCANMENUBARPROC> g_pfnScanChangeMenuBar{nullptr};

}  // namespace

void SetScanMenuBarProc(SCANMENUBARPROC pfnChangeMenuBar) { g_pfnScanChangeMenuBar.store(pfnChangeMenuBar); }

void ScanMenuBar(int nMenuBar) {
    // Loaded once, so the null test and the call use the same pointer.
    if (const SCANMENUBARPROC pfn = g_pfnScanChangeMenuBar.load()) pfn(nMenuBar);
}
