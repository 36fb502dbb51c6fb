// Full-screen dialogs, the input panel, the idle timer and the standard handlers.
#include "platform/kernel/Clock.h"
#include "platform/shell/ShellState.h"

#include <atomic>

using namespace tessaro::window;
using namespace tessaro::shell;

namespace {

// One flag for the whole process: the calls below that take a window ignore it and change this
// same state.
std::atomic<bool> g_sipUp{false};
std::atomic<std::uint64_t> g_idleReset{0};

}  // namespace

namespace tessaro::shell {

bool inputPanelUp() { return g_sipUp.load(); }
std::uint64_t lastIdleReset() { return g_idleReset.load(); }

}  // namespace tessaro::shell

// Refuses a null record, a mask without SHIDIM_FLAGS or an unknown window before it changes any
// setting of the dialog.
BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS)) return FALSE;
    start();
    WindowPtr w = findLocked(info->hDlg);
    if (!w) return FALSE;
    {
        // The lock covers just the button flag; this scope ends before SetWindowPos and
        // SHCreateMenuBar are called.
        std::lock_guard g(lock());
        w->doneButton = (info->dwFlags & SHIDIF_DONEBUTTON) != 0;
    }
    // All three sizing flags have the same effect here: the dialog fills clientArea(). The z-order
    // and the active window stay as they are.
    if (info->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
        RECT a = clientArea();
        SetWindowPos(info->hDlg, nullptr, a.left, a.top, a.right - a.left, a.bottom - a.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (info->dwFlags & SHIDIF_SIPDOWN) g_sipUp = false;
    // An empty bar of the dialog's own: no soft keys while it is up. It goes with the
    // dialog, as every window the dialog owns.
    if ((info->dwFlags & SHIDIF_EMPTYMENU) && !SHFindMenuBar(info->hDlg)) {
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = info->hDlg;
        bar.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&bar);
    }
    markDirty();
    return TRUE;
}

BOOL SipShowIM(DWORD flag) {
    g_sipUp = (flag & SIPF_ON) != 0;
    return TRUE;
}

BOOL SHSipPreference(HWND, SIPSTATE st) {
    // SIP_UNCHANGED and SIP_INPUTDIALOG match neither test and leave the panel as it is.
    if (st == SIP_DOWN || st == SIP_FORCEDOWN) g_sipUp = false;
    if (st == SIP_UP) g_sipUp = true;
    return TRUE;
}

void SHIdleTimerReset() { g_idleReset = tessaro::kernel::nowMs(); }
void SHIdleTimerResetEx(DWORD) { SHIdleTimerReset(); }

BOOL SHInitExtraControls() {
    start();
    return TRUE;
}

// Activation sets the panel from fSipUp, so a zeroed record puts it down. Deactivation notes the
// panel's state in fSipOnDeactivation and does not move it.
BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* sai, DWORD) {
    if (!sai) return FALSE;
    bool active = LOWORD(wParam) != WA_INACTIVE;
    if (active) {
        sai->fActive = 1;
        g_sipUp = sai->fSipUp != 0;
    } else {
        sai->fActive = 0;
        sai->fSipOnDeactivation = g_sipUp ? 1 : 0;
    }
    return TRUE;
}

// Records the panel's present state in fSipUp, the field that SHHandleWMActivate reads at the next
// activation.
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* sai) {
    if (sai) sai->fSipUp = g_sipUp ? 1 : 0;
    return TRUE;
}

int GetSystemMetrics(int index) {
    start();
    if (index == SM_CXSCREEN) return screenWidth();
    if (index == SM_CYSCREEN) return screenHeight();
    return 0;
}

// The result tells just whether hwnd is a window.
BOOL SHFullScreen(HWND hwnd, DWORD) { return IsWindow(hwnd); }
