// The control messages other programs send the main window, and the warning box the
// program posts itself when the headset is pulled, the battery is empty or the storage
// is full.
#include "control/MainWindow.h"

#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "control/RadioPower.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"

namespace {

// Another program may hold the foreground for a while; the box is shown after this many
// tries anyway.
constexpr int kForegroundTries = 20;
// 20 tries of 50 ms hold the calling thread for about one second at most.
constexpr DWORD kForegroundRetryMs = 50;

// On Windows Mobile, SetForegroundWindow takes a handle with its lowest bit set as a request to
// bring the window's owned windows forward too, so an open dialog does not stay behind.
HWND WithOwnedWindows(HWND hwnd) { return reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(hwnd) | 1); }

}  // namespace

void OnTessaroMessage(HWND hwnd, UINT message) {
    const BOOL bRadioOn = g_TessaroDrvInterface.IsRadioOn();
    switch (message) {
    case WM_TESSARO_ON:
        AppLog(L" WM_TESSARO_ON g_TessaroDrvInterface.IsRadioOn() =%d", bRadioOn);
        if (!bRadioOn) {
            TessaroOnOff();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_TESSARO_OFF:
        AppLog(L" WM_TESSARO_OFF g_TessaroDrvInterface.IsRadioOn() =%d", bRadioOn);
        if (bRadioOn) {
            TessaroOnOff();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_TESSARO_SEEKUP:
    case WM_TESSARO_SEEKDOWN: {
        const bool bUp = message == WM_TESSARO_SEEKUP;
        AppLog(bUp ? L" WM_TESSARO_SEEKUP g_TessaroDrvInterface.IsRadioOn() =%d"
                   : L" WM_TESSARO_SEEKDOWN g_TessaroDrvInterface.IsRadioOn() =%d",
               bRadioOn);
        if (bRadioOn && g_bScanning) {
            // A seek now would move the tuner away from the scan's step and take the scan's
            // done event: it is dropped, as the main screen's own seek is while scanning.
            // Served after the scan it would only pull the tuner off the channel the scan
            // ends on.
            AppLog(bUp ? L" WM_TESSARO_SEEKUP dropped: a scan is running" : L" WM_TESSARO_SEEKDOWN dropped: a scan is running");
        } else if (bRadioOn) {
            ResetEvent(g_hAutoSeekDoneEvent);
            SetEvent(bUp ? g_hSeekUpEvent : g_hSeekDownEvent);
        }
        AppLog(bUp ? L"WM_TESSARO_SEEKUP,  g_dwSeekedFreq = %d" : L"WM_TESSARO_SEEKDOWN,  g_dwSeekedFreq = %d",
               g_dwSeekedFreq.load());
        break;
    }
    default:
        break;
    }
}

void OnChangeEarjack(HWND hwnd, WPARAM wParam) {
    // A pulled headset posts wParam 0 and gets string 7; 1 gives 52, the low-battery text.
    const UINT nText = wParam == 2 ? 51 : wParam == 1 ? 52 : 7;
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, nText, szText, MAX_PATH);
    LoadStringW(g_hInstance, 1, szCaption, MAX_PATH);
    HWND hwndForeground = nullptr;
    for (int nTry = 0; nTry < kForegroundTries; ++nTry) {
        SetForegroundWindow(WithOwnedWindows(hwnd));
        hwndForeground = GetForegroundWindow();
        HWND hwndParent = hwndForeground ? GetParent(hwndForeground) : nullptr;
        AppLog(L"Check parent");
        // Good enough in front: the main window itself, a window it is parent or owner of, or one
        // a level further down, such as a box opened by one of its dialogs.
        if (hwndForeground == hwnd || hwndParent == hwnd || (hwndParent && GetParent(hwndParent) == hwnd)) break;
        Sleep(kForegroundRetryMs);
    }
    // GetForegroundWindow can answer null while the activation changes; the main window then owns
    // the box.
    if (!hwndForeground) hwndForeground = hwnd;
    MessageBoxW(hwndForeground, szText, szCaption, MB_ICONWARNING);
}
