// The channel list dialog: start-up, its bars and commands, activation, rotation and the
// message switch. Painting is ChannelsPaint.cpp, the pen, keys and scrolling
// ChannelScroll.cpp.
#include "ui/dialogs/Dialogs.h"

#include "app/state/CommandIds.h"
#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "control/RadioPower.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/dialogs/DialogCommon.h"
#include "ui/support/AppDialog.h"
#include "ui/support/MessageBoxes.h"
#include "ui/support/SoftKey.h"

// Runs the channel list as a dialog whose state sits in globals shared with the painting and
// scrolling code, so it serves one open list at a time. ChannelsMainProc hands each message to its
// handler; the handlers change the mode, scroll position or pen state and then invalidate the
// window, and the next paint shows the result. Two menu bars are created at start-up and swapped
// as the list enters and leaves delete mode. Destroying the dialog stops the timers and clears the
// window handles.
HWND g_hChannelsDlg = nullptr;
HWND g_hChannelsBar = nullptr;
HWND g_hDeleteBar = nullptr;
int g_nChannelsMode = CHANNELS_MODE_NORMAL;
// Pixels the list is shifted by: 0 shows the top, negative values move it up, and a positive value
// occurs while it is pulled down past its top.
float g_fScrollPos = 0.0f;
int g_nSelectedRow = 0;
// Last pen point in the dialog. {0, 0} serves as "no point": it lies above the list in both
// orientations, so it hits no row and no delete button.
POINT pt = {0, 0};
BOOL g_bChannelsPenDown = FALSE;
BOOL g_bKeyScrolled = FALSE;
// TOUCH_DELETED marks a gesture that is used up, so a paint does not take it for a fresh press or
// release.
int g_nTouchPhase = TOUCH_RELEASED;
float g_fLastMoveDelta = 0.0f;
CTouchButton btnBack;
HBITMAP g_hChannelBitmaps[CHBMP_COUNT] = {};

namespace {

// Indexed by the CHBMP_ constants, so the order here must match theirs.
constexpr WORD kChannelBitmapIds[CHBMP_COUNT] = {341, 342, 343, 361, 362, 363, 331, 332, 359, 360};

void LoadChannelBitmaps() {
    for (int i = 0; i < CHBMP_COUNT; ++i) {
        // Only empty slots are loaded, so a repeated call does not leak the bitmaps already held.
        if (!g_hChannelBitmaps[i]) g_hChannelBitmaps[i] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(kChannelBitmapIds[i]));
    }
}

void SetBackButtonRect() {
    btnBack.SetRect(g_rcChannelsBack.left, g_rcChannelsBack.top, g_rcChannelsBack.right, g_rcChannelsBack.bottom);
}

void Channels_OnInitDialog(HWND hDlg) {
    OutputDebugStringW(L"[TESSARO APP] Channels_OnInitDialog() \r\n");
    g_hChannelsDlg = hDlg;
    InitFullScreenDialog(hDlg);
    g_hChannelsBar = CreateDialogMenuBar(hDlg, IDM_CHANNELS_MENU);
    EnableSoftkey(g_hChannelsBar, ID_MENU_SCAN, g_TessaroDrvInterface.IsRadioOn());
    g_hDeleteBar = CreateDialogMenuBar(hDlg, IDM_DELETE_MENU);
    // Needs both bars to exist: it hides the delete bar and shows the normal one.
    Channels_ChangeMenuBar(IDM_CHANNELS_MENU);
    SHSipPreference(hDlg, SIP_DOWN);
    SipShowIM(SIPF_OFF);
    LoadChannelBitmaps();
    g_fScrollPos = 0.0f;
    g_nSelectedRow = 0;
    g_nChannelsMode = CHANNELS_MODE_NORMAL;
    // A gesture of an earlier opening must not act on this one.
    g_bChannelsPenDown = FALSE;
    g_bKeyScrolled = FALSE;
    pt = {0, 0};
    g_nTouchPhase = TOUCH_DELETED;
    g_fLastStep = 0.0f;
    btnBack.m_bPressed = 0;
    SetBackButtonRect();
}

void Channels_OnActivate(HWND hDlg, UINT nState, HWND hwndPrevious) {
    if (nState == WA_INACTIVE) {
        WCHAR szLine[128];
        wsprintfW(szLine, L"[TESSARO APP] Channels_OnActivate() WA_INACTIVE hWndPrevious = 0x%lx\r\n",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndPrevious)));
        OutputDebugStringW(szLine);
        // A deactivation that names the other window, such as a box opened over the list, skips
        // this block and leaves the radio alone.
        if (!hwndPrevious) {
            if (g_TessaroSettings.GetPlayInBackGround() && g_TessaroDrvInterface.IsRadioOn()) TessaroOnOff();
            InvalidateRect(hDlg, nullptr, FALSE);
            OutputDebugStringW(L"Channels_OnActivate :: WA_INACTIVE \r\n");
        }
        return;
    }
    InvalidateRect(hDlg, nullptr, FALSE);
    OutputDebugStringW(L"Channels_OnActivate :: WA_ACTIVE \r\n");
    // The radio may have been switched while the dialog was inactive, so the key is set again.
    // TRUE makes the 0 a position on the bar, not a command id.
    SHEnableSoftkey(g_hChannelsBar, 0, TRUE, g_TessaroDrvInterface.IsRadioOn());
}

void Channels_OnSettingChange(HWND hDlg) {
    UpdateDisplayMode();
    SetBackButtonRect();
    // The old offset was counted in the other orientation's row height: four rows are 204 pixels
    // in portrait but 188 in landscape. Going back to the top avoids landing between rows.
    g_fScrollPos = 0.0f;
    // A glide or bounce of the old geometry stops; a pen point of the old geometry would
    // name another row now, so it is forgotten (nothing is deleted or tuned by it).
    Channels_StopMotionTimers(hDlg);
    // Channels_StopMotionTimers leaves the settle timer running, so it is stopped separately here
    // and in WM_DESTROY.
    KillTimer(hDlg, ID_TIMER_SETTLE);
    g_fLastStep = 0.0f;
    pt = {0, 0};
    g_nTouchPhase = TOUCH_DELETED;
    g_bChannelsPenDown = FALSE;
    ReleaseCapture();
    WCHAR szLine[96];
    wsprintfW(szLine, L"[TESSARO APP] Channels_OnSettingChange :: g_nDisplayMode = %d  \r\n", g_nDisplayMode.load());
    OutputDebugStringW(szLine);
    InvalidateRect(hDlg, nullptr, FALSE);
}

void DeleteAllChannels(HWND hDlg) {
    if (ShowQuestionBox(hDlg, 3) != IDYES) return;
    // Counting down keeps the indexes still to be deleted valid; three channels go as 2, 1, 0.
    for (LONG i = g_ChannelManager.GetAllChannelCnt() - 1; i >= 0; --i) g_ChannelManager.DeleteChannel(i);
    EnableSoftkey(g_hDeleteBar, ID_MENU_DELETE_ALL, FALSE);
    InvalidateRect(hDlg, nullptr, FALSE);
}

void Channels_OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDOK:
        EndDialog(hDlg, IDOK);
        break;
    case ID_MENU_SCAN:
        OutputDebugStringW(L"[TESSARO APP]  Channels_OnCommand :: ID_MENU_SCAN \r\n");
        if (g_TessaroDrvInterface.IsRadioOn() && !g_bScanning) {
            // The preset buttons are refreshed only if the scan dialog ends with IDOK; a cancelled
            // scan leaves them as they are.
            if (OpenAppDialog(hDlg, IDD_SCAN, ScanMainProc, 1) == IDOK) RefreshPresetButtons();
        }
        break;
    case ID_MENU_DELETE_MODE:
        Channels_ChangeMenuBar(IDM_DELETE_MENU);
        g_nChannelsMode = CHANNELS_MODE_DELETE;
        // Forgets the pen point from normal mode, which could otherwise lie on a delete button as
        // soon as the buttons appear.
        pt = {0, 0};
        g_nTouchPhase = TOUCH_DELETED;
        InvalidateRect(hDlg, nullptr, FALSE);
        break;
    case ID_MENU_DELETE_DONE:
        Channels_ChangeMenuBar(IDM_CHANNELS_MENU);
        g_nChannelsMode = CHANNELS_MODE_NORMAL;
        InvalidateRect(hDlg, nullptr, FALSE);
        break;
    case ID_MENU_DELETE_ALL:
        DeleteAllChannels(hDlg);
        break;
    default:
        DefWindowProcW(hDlg, WM_COMMAND, wParam, lParam);
        break;
    }
}

void Channels_OnInitMenuPopup(HMENU hMenu) {
    // The first entry is rebuilt each time the menu opens, so it is greyed exactly when the list
    // is empty at that moment.
    DeleteMenu(hMenu, 0, MF_BYPOSITION);
    WCHAR szText[MAX_PATH];
    LoadStringW(g_hInstance, 116, szText, MAX_PATH);
    const UINT uState = g_ChannelManager.GetAllChannelCnt() > 0 ? MF_ENABLED : MF_GRAYED;
    InsertMenuW(hMenu, 0, MF_BYPOSITION | MF_STRING | uState, ID_MENU_DELETE_MODE, szText);
}

}  // namespace

// Shows one bar and hides the other; an unknown id changes nothing. The mode itself is not
// touched, so callers set g_nChannelsMode as well.
void Channels_ChangeMenuBar(int nMenuBar) {
    OutputDebugStringW(L"[TESSARO APP] Channels_ChangeMenuBar()  \r\n");
    if (nMenuBar == IDM_CHANNELS_MENU) {
        if (g_hDeleteBar) ShowWindow(g_hDeleteBar, SW_HIDE);
        if (g_hChannelsBar) ShowWindow(g_hChannelsBar, SW_SHOW);
    } else if (nMenuBar == IDM_DELETE_MENU) {
        if (g_hChannelsBar) ShowWindow(g_hChannelsBar, SW_HIDE);
        if (g_hDeleteBar) ShowWindow(g_hDeleteBar, SW_SHOW);
    } else {
        return;
    }
    if (g_hChannelsDlg) InvalidateRect(g_hChannelsDlg, nullptr, FALSE);
}

void UnloadChannelBitmaps() {
    OutputDebugStringW(L"[TESSARO APP] ChannelsMainProc() UnloadChannelBitmaps \r\n");
    for (HBITMAP& hBitmap : g_hChannelBitmaps) {
        if (hBitmap) DeleteObject(hBitmap);
        // Clearing the slot makes the second call, from WM_DESTROY after WM_CLOSE, harmless and
        // lets the next opening load the bitmap again.
        hBitmap = nullptr;
    }
}

INT_PTR CALLBACK ChannelsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Channels_OnInitDialog(hDlg);
        break;
    case WM_PAINT:
        Channels_OnPaint(hDlg);
        break;
    case WM_COMMAND:
        Channels_OnCommand(hDlg, wParam, lParam);
        break;
    case WM_INITMENUPOPUP:
        Channels_OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_ACTIVATE:
        Channels_OnActivate(hDlg, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_SETTINGCHANGE:
        Channels_OnSettingChange(hDlg);
        break;
    case WM_ERASEBKGND:
        // The TRUE returned below skips the default erase; the paint covers the window from its
        // off-screen image.
        EnableOwner(hDlg);
        break;
    case WM_CLOSE:
        UnloadChannelBitmaps();
        break;
    case WM_DESTROY:
        UnloadChannelBitmaps();
        Channels_StopMotionTimers(hDlg);
        KillTimer(hDlg, ID_TIMER_SETTLE);
        g_hChannelsDlg = nullptr;
        g_hChannelsBar = nullptr;
        g_hDeleteBar = nullptr;
        break;
    case WM_LBUTTONDOWN:
        Channels_OnLButtonDown(hDlg, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MOUSEMOVE:
        // The coordinates arrive as unsigned 16-bit values, so a pen 5 pixels above the window
        // gives y = 65531. Channels_OnMouseMove relies on this to notice that the pen has left at
        // the top.
        Channels_OnMouseMove(hDlg, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONUP:
        Channels_OnLButtonUp(hDlg, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYDOWN:
        Channels_OnKeyDown(hDlg, static_cast<UINT>(wParam));
        break;
    case WM_KEYUP:
        Channels_OnKeyUp(hDlg, static_cast<UINT>(wParam));
        break;
    case WM_TIMER:
        Channels_OnTimer(hDlg, wParam);
        break;
    default:
        break;
    }
    return TRUE;
}
