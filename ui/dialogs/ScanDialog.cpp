// The scan dialog: asks, clears the channels not bound to a preset, starts the self-tune
// worker and shows its progress until Done.
//
// Threads: the worker calls ScanChangeMenuBar and invalidates the dialog; everything else
// runs on the user-interface thread. g_bScanning is set from the start of a scan until the
// worker has left its run (the worker clears it through ScanChangeMenuBar(307)): a Stop
// only asks the worker to end, so no second scan, no deletion and no channel list change
// of the dialogs can meet the worker while it still sorts the list and tunes its first
// channel.
#include "ui/dialogs/Dialogs.h"

#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainSkin.h"
#include "channels/ChannelListManager.h"
#include "control/RadioPower.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/DialogCommon.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/MessageBoxes.h"
#include "ui/support/PaintFrame.h"
#include "ui/support/SoftKey.h"

#include <atomic>

int g_nScanFrame = 0;
HBITMAP g_hScanPictures[SCAN_PICTURE_COUNT] = {};

namespace {

constexpr UINT kScanFramePeriod = 500;
constexpr DWORD kScanDoneWait = 3000;

struct SCAN_LAYOUT {
    SIZE sizeFrame;   // the off-screen image
    SIZE sizeCopied;  // what is copied to the dialog
    RECT rcPicture;
    RECT rcFound;
    RECT rcFinished;
};

const SCAN_LAYOUT kScanLayout[2] = {
    {{240, 400}, {240, 348}, {39, 61, 201, 189}, {0, 234, 240, 275}, {0, 220, 240, 270}},
    {{400, 188}, {400, 188}, {16, 24, 178, 152}, {178, 68, 400, 112}, {178, 100, 400, 180}},
};

const SCAN_LAYOUT& ScanLayout() { return kScanLayout[g_nDisplayMode == 1 ? 1 : 0]; }

// Held while a dialog is open, so the worker's signal is kept even when it comes before
// the dialog waits for it.
HANDLE hScanDoneEvent = nullptr;

void ShowScanBars(bool bDone) {
    HWND hStop = g_hScanStopBar;
    HWND hDone = g_hScanDoneBar;
    if (bDone) {
        if (hDone) ShowWindow(hDone, SW_SHOW);
        if (hStop) ShowWindow(hStop, SW_HIDE);
    } else {
        if (hStop) ShowWindow(hStop, SW_SHOW);
        if (hDone) ShowWindow(hDone, SW_HIDE);
    }
}

void LoadScanPictures() {
    for (int i = 0; i < SCAN_PICTURE_COUNT; ++i) {
        if (!g_hScanPictures[i]) g_hScanPictures[i] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(333 + i));
    }
}

void FreeScanPictures() {
    for (HBITMAP& hPicture : g_hScanPictures) {
        if (hPicture) DeleteObject(hPicture);
        hPicture = nullptr;
    }
}

// Shows Done (greyed) and asks the worker to end; false when no scan runs or a stop is
// already asked for. Done is enabled again by the worker when it has ended.
bool RequestScanStop(HWND hDlg) {
    if (!g_bScanning || g_bScanStopRequested) return false;
    ShowScanBars(true);
    EnableSoftkey(g_hScanDoneBar, ID_SCAN_DONE, FALSE);
    g_bScanStopRequested = true;
    InvalidateRect(hDlg, nullptr, FALSE);
    SetEvent(g_hSelfTuneOffEvent);
    // The worker may have ended between the test above and the greying: it enabled Done
    // before that, so enable it here.
    if (!g_bScanning) EnableSoftkey(g_hScanDoneBar, ID_SCAN_DONE, TRUE);
    return true;
}

void Scan_OnInitDialog(HWND hDlg) {
    g_hScanDlg = hDlg;
    InitFullScreenDialog(hDlg);
    if (g_bScanning) {
        // The worker of an earlier scan has not ended yet: no second scan beside it.
        EndDialog(hDlg, 0);
        return;
    }
    g_bScanStopRequested = false;
    if (g_ChannelManager.GetAllChannelCnt() > 0 && ShowQuestionBox(hDlg, 4) != IDYES) {
        EndDialog(hDlg, 0);
        return;
    }
    if (g_TessaroSettings.GetCallActive() || !g_TessaroDrvInterface.IsRadioOn()) {
        EndDialog(hDlg, 0);
        return;
    }
    for (LONG i = g_ChannelManager.GetAllChannelCnt() - 1; i >= 0; --i) {
        CHANNELINFO info{};
        if (g_ChannelManager.GetChannel(i, &info) && !info.bPreset) g_ChannelManager.DeleteChannel(i);
    }
    UpdateWindow(hDlg);
    g_hScanDoneBar = CreateDialogMenuBar(hDlg, IDM_SCAN_DONE_MENU);
    g_hScanStopBar = CreateDialogMenuBar(hDlg, IDM_SCAN_STOP_MENU);
    ShowScanBars(false);
    LoadScanPictures();
    if (hScanDoneEvent) CloseHandle(hScanDoneEvent);
    hScanDoneEvent = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");
    if (hScanDoneEvent) ResetEvent(hScanDoneEvent);
    if (g_TessaroDrvInterface.IsRadioOn()) {
        // A stop left over from an earlier scan must not end this one.
        ResetEvent(g_hSelfTuneOffEvent);
        g_bScanning = 1;
        // The worker switches this dialog's bars through the state below it.
        SetScanMenuBarProc(ScanChangeMenuBar);
        SetEvent(g_hSelfTuneStartEvent);
    }
}

void Scan_OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_STOP:
        OutputDebugStringW(L"[TESSARO APP]  Scan_OnCommand :: ID_STOP \r\n");
        RequestScanStop(hDlg);
        break;
    case ID_SCAN_DONE:
        OutputDebugStringW(L"[TESSARO APP]  Scan_OnCommand :: ID_DONE \r\n");
        EndDialog(hDlg, IDOK);
        break;
    case IDOK:
        OutputDebugStringW(L"[TESSARO APP]  Scan_OnCommand :: ID_OK \r\n");
        EndDialog(hDlg, 0);
        break;
    default:
        DefWindowProcW(hDlg, WM_COMMAND, wParam, lParam);
        break;
    }
}

// WM_DESTROY: a stop request from the power switch or a call (the dialog stays open on the
// finished screen), or the dialog's real end.
void Scan_OnDestroy(HWND hDlg) {
    OutputDebugStringW(L"[TESSARO APP] ScanMainProc() Channels_OnDestroy \r\n");
    if (g_bScanning) {
        RequestScanStop(hDlg);
        if (hScanDoneEvent && g_bScanning) WaitForSingleObject(hScanDoneEvent, kScanDoneWait);
    }
    FreeScanPictures();
}

void Scan_OnActivate(UINT nState, HWND hwndPrevious) {
    if (nState != WA_INACTIVE) return;
    WCHAR szLine[128];
    wsprintfW(szLine, L"[TESSARO APP] Channels_OnActivate() WA_INACTIVE hWndPrevious = 0x%lx\r\n",
              static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndPrevious)));
    OutputDebugStringW(szLine);
    if (!hwndPrevious && g_TessaroSettings.GetPlayInBackGround() && g_TessaroDrvInterface.IsRadioOn()) TessaroOnOff();
}

void Scan_OnPaint(HWND hDlg) {
    CPaintFrame frame(hDlg);
    const SCAN_LAYOUT& layout = ScanLayout();
    frame.Create(layout.sizeFrame.cx, layout.sizeFrame.cy);
    HDC hdc = frame.Target();
    HDC hdcMem = frame.Dc();
    Sleep(100);
    SetTextColor(hdcMem, RGB(255, 255, 255));
    WCHAR szText[MAX_PATH];
    if (g_bScanning && !g_bScanStopRequested) {
        const int nFrame = g_nScanFrame % SCAN_PICTURE_COUNT;
        DrawBitmap(hdcMem, layout.rcPicture.left, layout.rcPicture.top, g_hScanPictures[nFrame], TRUE);
        WCHAR szFound[MAX_PATH];
        LoadStringW(g_hInstance, 113, szFound, MAX_PATH);
        wnsprintfW(szText, MAX_PATH, L"%d %s", static_cast<int>(g_ChannelManager.GetAllChannelCnt()), szFound);
        frame.UseFont(g_hVolumeFont);
        RECT rc = layout.rcFound;
        DrawTextW(hdcMem, szText, -1, &rc, DT_CENTER | DT_WORDBREAK);
    } else {
        DrawBitmap(hdcMem, layout.rcPicture.left, layout.rcPicture.top, g_hScanPictures[SCAN_PICTURE_COUNT - 1], TRUE);
        LoadStringW(g_hInstance, 114, szText, MAX_PATH);
        frame.UseFont(g_hDialogFont);
        RECT rc = layout.rcFinished;
        DrawTextW(hdcMem, szText, -1, &rc, DT_CENTER | DT_WORDBREAK);
    }
    TransparentImage(hdc, 0, 0, layout.sizeCopied.cx, layout.sizeCopied.cy, hdcMem, 0, 0, layout.sizeCopied.cx,
                     layout.sizeCopied.cy, g_crTransparentKey);
}

}  // namespace

void ScanChangeMenuBar(int nMenuBar) {
    if (nMenuBar == IDM_SCAN_STOP_MENU) {
        // A Stop pressed before the worker began keeps the Done bar up.
        if (!g_bScanStopRequested) ShowScanBars(false);
        g_bScanning = 1;
    } else if (nMenuBar == IDM_SCAN_DONE_MENU) {
        ShowScanBars(true);
        g_bScanning = 0;
        // The run is over: Done is usable, also when a Stop greyed it just now.
        EnableSoftkey(g_hScanDoneBar, ID_SCAN_DONE, TRUE);
    }
    HWND hDlg = g_hScanDlg;
    if (hDlg) InvalidateRect(hDlg, nullptr, FALSE);
    OutputDebugStringW(L"[TESSARO APP] ChangeMenuBar()  \r\n");
}

INT_PTR CALLBACK ScanMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Scan_OnInitDialog(hDlg);
        return TRUE;
    case WM_COMMAND:
        Scan_OnCommand(hDlg, wParam, lParam);
        return TRUE;
    case WM_PAINT:
        Scan_OnPaint(hDlg);
        return TRUE;
    case WM_TIMER:
        if (wParam == ID_SCAN_FRAME_TIMER) {
            g_nScanFrame = (g_nScanFrame + 1) % SCAN_PICTURE_COUNT;
            RECT rc = ScanLayout().rcPicture;
            InvalidateRect(hDlg, &rc, FALSE);
        }
        return TRUE;
    case WM_SETFOCUS:
        SetTimer(hDlg, ID_SCAN_FRAME_TIMER, kScanFramePeriod, nullptr);
        return TRUE;
    case WM_KILLFOCUS:
        KillTimer(hDlg, ID_SCAN_FRAME_TIMER);
        return TRUE;
    case WM_ACTIVATE:
        Scan_OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        EnableOwner(hDlg);
        return TRUE;
    case WM_SETTINGCHANGE:
        UpdateDisplayMode();
        InvalidateRect(hDlg, nullptr, FALSE);
        return TRUE;
    case WM_DESTROY:
        Scan_OnDestroy(hDlg);
        return TRUE;
    default:
        return FALSE;
    }
}
