/*
 * Builds the main window's contents, tears them down again and routes its messages. WndMainProc
 * runs on the thread that created the window; WM_CREATE and WM_DESTROY lead to OnCreate and
 * OnDestroy here. OnCreate loads the channel list before the workers and registry notifications
 * start. OnDestroy saves the settings and the list, waits for the worker threads to end and only
 * then uninitializes COM and closes the notifications.
 */
#include "control/MainWindow.h"

#include "channels/ChannelListFile.h"
#include "channels/ChannelListManager.h"
#include "channels/ChannelListSwitch.h"
#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "control/Notifications.h"
#include "control/RadioPower.h"
#include "control/Workers.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Com.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainScreen.h"
#include "ui/support/DisplayMode.h"
#include "ui/support/TouchVibe.h"

namespace {

HWND MakeMenuBar(HWND hwnd, UINT nMenu) {
    SHMENUBARINFO mbi{};
    mbi.cbSize = 36;
    mbi.hwndParent = hwnd;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = nMenu;
    mbi.hInstRes = g_hInstance;
    return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
}

}  // namespace

// Returns 1 after a full start and 0 when COM failed; WndMainProc drops the result, so the window
// comes up either way.
int OnCreate(HWND hwnd) {
    // Set first, because KeepChannelList and the notification callbacks read this handle to reach
    // the window.
    g_hMainWnd = hwnd;
    g_hMenuBar = MakeMenuBar(hwnd, IDM_MAIN_MENU);
    g_hMainMenuBar = MakeMenuBar(hwnd, IDM_MAIN_MENU);
    g_hRecordMenuBar = MakeMenuBar(hwnd, IDM_RECORD_MENU);
    ChangeMenuBar(IDM_MAIN_MENU);
    g_nDisplayMode = GetDisplayMode();
    g_nPrevDisplayMode = g_nDisplayMode;
    InitRadio();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        // Without COM there is no list reader: come up without the list, and keep the
        // person's file from every save of the empty one (Exit, going to the background)
        // for the next start.
        AppLog(L"OnCreate() CoInitializeEx() FAILED, the channel list is not loaded");
        HoldChannelListFile();
        // No workers, notifications or brush exist after this return, which is why OnDestroy tests
        // the thread and brush handles before using them.
        return 0;
    }
    LoadChannelList(g_TessaroSettings.m_szXMLFileName);
    // The list was loaded before this callback was set, so the presets just read are shown by the
    // direct call that follows.
    SetPresetRefreshProc(RefreshPresetButtons);
    RefreshPresetButtons();
    StartWorkers(hwnd);
    const HRESULT hr = AddRegistryNotification();
    if (FAILED(hr)) AppLog(L"AddRegistryNotification()  FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    // Tuning at start makes the tuner publish its station's name, which can land between
    // the settings read and the registration above: read it again so it is not missed.
    g_TessaroSettings.SetRDSName();
    LoadMainBitmaps();
    g_TessaroSettings.SetBacklightTimeout();
    SetupTrackbars();
    g_Recording.nRecordingStatus = 0;
    // A COLORREF is 0x00BBGGRR, so this is red 38 (0x26), green 39 (0x27), blue 42 (0x2A).
    // OnDestroy deletes the brush.
    g_hChannelDlgBrush = CreateSolidBrush(0x002A2726);
    AppLog(L" OnCreate() g_hChannelDlgBrush = 0x%lx", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(g_hChannelDlgBrush)));
    CreateMainFonts();
    InitTouchVibe();
    OnSettingChange(hwnd);
    return 1;
}

void OnDestroy(HWND) {
    g_ChannelManager.SaveLastFrequency();
    g_TessaroSettings.SetRadioVolume(static_cast<DWORD>(g_VolumeTrackbar.GetPos()));
    if (g_Recording.nRecordingStatus == 2) RecordOnOff();
    DWORD dwRecording = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Recording", &dwRecording);
    if (FAILED(hr)) AppLog(L"RegistryRecordStatus() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    // Written only when the value is still nonzero, so the registry does not go on reporting a
    // recording after the window is gone.
    if (SUCCEEDED(hr) && dwRecording != 0) {
        hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Recording", 0);
        if (SUCCEEDED(hr)) AppLog(L"OnDestroy::Recording() RegistrySetDWORD(0)");
        else AppLog(L"OnDestroy::Recording() RegistrySetDWORD(0) FAILED hr = 0x%lx", static_cast<unsigned long>(hr));
    }
    if (g_TessaroDrvInterface.IsRadioOn()) RequestRadioOff();
    UnloadMainBitmaps();
    DeleteMainFonts();
    SaveChannelList(g_TessaroSettings.m_szXMLFileName);
    if (g_hChannelDlgBrush) {
        AppLog(L"OnDestroy() g_hChannelDlgBrush = 0x%lx", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(g_hChannelDlgBrush)));
        DeleteObject(g_hChannelDlgBrush);
        g_hChannelDlgBrush = nullptr;
    }
    if (g_hRadioThread) {
        SetEvent(g_hRadioThreadExitEvent);
        AppLog(L"WndMainProc() WaitForSingleObject()++");
        // Blocks the UI thread without dispatching messages. A worker that used SendMessage to
        // this window now would deadlock with the wait, so workers must post, as KeepChannelList
        // does.
        WaitForSingleObject(g_hRadioThread, INFINITE);
        AppLog(L"WndMainProc() WaitForSingleObject()--");
        CloseHandle(g_hRadioThread);
        g_hRadioThread = nullptr;
    }
    if (g_hSelfTuneOffEvent) {
        AppLog(L"ScanMainProc() if( g_hSelfTuneOffEvent )");
        // A running scan is told to stop and a pending start is withdrawn before the thread itself
        // is asked to exit below.
        ResetEvent(g_hAutoSeekDoneEvent);
        SetEvent(g_hSelfTuneOffEvent);
        ResetEvent(g_hSelfTuneStartEvent);
    }
    if (g_hSelfTuneThread) {
        // CreateEventW opens the event if the name already exists, so this reaches whoever waits
        // on that name. The handle stays open until the wait returns: closing the last handle
        // earlier would destroy the event and lose the signal.
        HANDLE hExit = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
        SetEvent(hExit);
        AppLog(L"ScanMainProc() WaitForSingleObject()++");
        WaitForSingleObject(g_hSelfTuneThread, INFINITE);
        AppLog(L"ScanMainProc() WaitForSingleObject()--");
        CloseHandle(hExit);
        CloseHandle(g_hSelfTuneThread);
        g_hSelfTuneThread = nullptr;
    }
    CoUninitialize();
    CloseTouchVibe();
    UnregisterWindow();
    if (HWND hBar = g_hMenuBar.exchange(nullptr)) DestroyWindow(hBar);
    PostQuitMessage(0);
}

LRESULT CALLBACK WndMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case WM_ACTIVATE:
        OnActivate(hwnd, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETFOCUS:
        // Five ticks a second, and only while the window has the focus; WM_KILLFOCUS stops them.
        SetTimer(hwnd, ID_ANIMATION_TIMER, 200, nullptr);
        return 0;
    case WM_KILLFOCUS:
        KillTimer(hwnd, ID_ANIMATION_TIMER);
        return 0;
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells Windows the background is already erased, so OnPaint has to cover the
        // whole invalid area itself.
        return 1;
    case WM_SETTINGCHANGE:
        OnSettingChange(hwnd);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_COMMAND:
        OnCommand(hwnd, wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer(hwnd, static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        // These macros keep the sign: during mouse capture x can be -5, which LOWORD would turn
        // into 65531.
        OnMouseMove(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_TESSARO_ON:
    case WM_TESSARO_OFF:
    case WM_TESSARO_SEEKUP:
    case WM_TESSARO_SEEKDOWN:
        OnTessaroMessage(hwnd, message);
        return 0;
    case WM_CHANGE_EARJACK:
        OnChangeEarjack(hwnd, wParam);
        return 0;
    case WM_NOTIFY_REQUEST:
        OnNotifyRequest(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
