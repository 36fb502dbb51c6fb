// The program's entry: the single-instance rule, the checks that refuse to start, the
// main window, the headset check and the alarm hand-over, then the message loop.
#include "app/program/MainWindow.h"
#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "control/InstanceLock.h"
#include "control/RadioPower.h"
#include "control/WakeDesk.h"
#include "platform/entry/WinMain.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"
#include "ui/support/ImageUtil.h"
#include "ui/support/MessageBoxes.h"

namespace {

constexpr int kTitleLength = 100;

HWND WithOwnedWindows(HWND hwnd) { return reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(hwnd) | 1); }

// A call in progress: incoming, outgoing or active.
constexpr DWORD kCallStatusBits = 0x10000 | 0x20000 | 0x20000000;

// A running copy gets this start: its headset box is answered once a headset is in, and
// it comes to the front. True when there is one. A copy found that has ended by the time
// it is asked to come forward (killed, its listing not yet removed) takes nothing: the
// search is made again, and with no other copy this one starts. One whose box this start
// answered ends on that answer, and this start ends with it.
bool HandOverToRunningCopy(LPCWSTR pszTitle) {
    constexpr int kSearches = 3;
    for (int search = 0; search < kSearches; ++search) {
        HWND hwndRunning = FindWindowW(TESSARO_CLASS_NAME, pszTitle);
        if (!hwndRunning) return false;
        bool bAnsweredBox = false;
        if (g_TessaroSettings.SetEarjackStatus(0)) {
            if (HWND hwndBox = FindWindowW(L"Dialog", pszTitle)) {
                SendMessageW(hwndBox, WM_COMMAND, IDOK, 0);
                bAnsweredBox = true;
            }
        }
        // A copy that is only slow to answer still has its window, and keeps the start; so
        // does one that ends because its box got the OK, as it does when the person answers.
        if (SetForegroundWindow(WithOwnedWindows(hwndRunning)) || bAnsweredBox || IsWindow(hwndRunning))
            return true;
        AppLog(L"HandOverToRunningCopy() the copy found has ended; searching again");
    }
    return false;
}

// A refusal box shown before the window exists. The start-up lock is let go while it is
// open; true when the start must end, also when another copy came up meanwhile.
bool RefusedAfterBox(CInstanceLock& lock, UINT nText, LPCWSTR pszTitle) {
    lock.Give();
    if (ShowWarningBox(nullptr, nText) == IDOK) return true;
    lock.Take();
    return HandOverToRunningCopy(pszTitle);
}

BOOL InitInstance(HINSTANCE hInstance) {
    g_hInstance = hInstance;
    SHInitExtraControls();
    WCHAR szTitle[kTitleLength + 1];
    LoadStringW(hInstance, 1, szTitle, kTitleLength + 1);
    const LPCWSTR pszClass = TESSARO_CLASS_NAME;

    CInstanceLock lock;
    if (HandOverToRunningCopy(szTitle)) return FALSE;

    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndMainProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_TESSARO));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = pszClass;
    if (!RegisterClassW(&wc)) return FALSE;

    CImageUtil::GetInstance()->m_hInstance = hInstance;

    DWORD dwStatus = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Status", &dwStatus);
    if (FAILED(hr)) {
        AppLog(L"RegistryPhoneStatus() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    } else if (dwStatus & kCallStatusBits) {
        if (RefusedAfterBox(lock, 47, szTitle)) return FALSE;
    }

    DWORD dwTvOut = 0;
    hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", &dwTvOut);
    if (FAILED(hr)) {
        AppLog(L"RegistryTVOUT() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    } else if (dwTvOut != 0) {
        if (RefusedAfterBox(lock, 53, szTitle)) return FALSE;
    }

    HWND hwnd = CreateWindowExW(0, pszClass, szTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    g_hMainWnd = hwnd;
    if (!hwnd) return FALSE;
    // Listed now: a copy starting from here on finds this window.
    lock.Give();

    AppLog(L"InitInstance() g_TessaroSettings.SetEarjackStatus() = %d", g_TessaroSettings.SetEarjackStatus(0));
    if (g_TessaroSettings.SetEarjackStatus(0) == 0) {
        if (ShowWarningBox(hwnd, 6) == IDOK) return FALSE;
    }

    NotifyWakeDesk();
    UpdateWindow(hwnd);
    return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    if (!InitInstance(hInstance)) return 0;
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
