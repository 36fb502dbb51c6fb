// The tool's entry: parse the command string, make a running copy quit, create the main
// window (which applies the command), fit it above its menu bar, then the message loop
// with the accelerators.
#include "platform/entry/WinMain.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "tools/diag/DiagGlobals.h"
#include "tools/diag/DiagResources.h"
#include "tools/diag/DiagWindow.h"
#include "tools/diag/WindowFit.h"

namespace {

constexpr int kMaxLoadString = 100;
constexpr DWORD kHandOverMs = 50;

// A running copy receives WM_DESTROY, turns the radio off and quits; it is asked again
// until its window is gone.
void EndRunningCopies(LPCWSTR pszClass, LPCWSTR pszTitle) {
    while (HWND hWnd = FindWindowW(pszClass, pszTitle)) {
        SendMessageW(hWnd, WM_DESTROY, 0, 0);
        Sleep(kHandOverMs);
    }
}

HWND CreateMainWindow(HINSTANCE hInstance, LPCWSTR pszClass, LPCWSTR pszTitle) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndMainProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_TESSARODIAG));
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = pszClass;
    if (!RegisterClassW(&wc)) return nullptr;
    return CreateWindowW(pszClass, pszTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr, hInstance, nullptr);
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow) {
    g_hInst = hInstance;
    WCHAR szTitle[kMaxLoadString];
    WCHAR szWindowClass[kMaxLoadString];
    LoadStringW(hInstance, IDS_APP_TITLE, szTitle, kMaxLoadString);
    LoadStringW(hInstance, IDC_TESSARODIAG, szWindowClass, kMaxLoadString);

    // Copies started together take turns: each ends the one before it and applies its
    // own command before the next one looks, so the last one started stays, with the
    // tuner in its state.
    HANDLE hTurn = CreateMutexW(nullptr, FALSE, szWindowClass);
    if (hTurn) WaitForSingleObject(hTurn, INFINITE);
    EndRunningCopies(szWindowClass, szTitle);
    HWND hWnd = CreateMainWindow(hInstance, szWindowClass, szTitle);
    if (hTurn) {
        ReleaseMutex(hTurn);
        CloseHandle(hTurn);
    }
    if (!hWnd) return FALSE;

    if (g_hWndMenuBar) FitAboveMenuBar(hWnd, g_hWndMenuBar);
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);
    return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    const BOOL bParsed = ParseCommandString(lpCmdLine, &g_DiagCommand);
    FormatDisplayText(g_DiagCommand, bParsed, g_szDisplay, DIAG_DISPLAY_LENGTH);
    if (!InitInstance(hInstance, nCmdShow)) return 0;

    HACCEL hAccelTable = LoadAcceleratorsW(hInstance, MAKEINTRESOURCEW(IDR_ACCELERATOR));
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (!TranslateAcceleratorW(msg.hwnd, hAccelTable, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
