/*
 * Runs a dialog procedure in an ordinary window, so a test can drive it with messages and a
 * virtual clock. The constructor does the program's one-time set-up, creates the window and then
 * calls the procedure with WM_INITDIALOG itself; later messages reach it through a map from window
 * handle to procedure. The helpers fill the channel list, turn the screen and answer a message box
 * from a second thread, because the box blocks the thread that opens it.
 */
#include "DialogHost.h"

#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainSkin.h"
#include "platform/kernel/Clock.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "ui/main/MainScreen.h"
#include "ui/support/ImageUtil.h"

#include <cstdlib>
#include <chrono>
#include <map>
#include <string>

namespace dialogs_test {

namespace {

std::map<HWND, DLGPROC>& Procs() {
    static std::map<HWND, DLGPROC> procs;
    return procs;
}
DLGPROC g_pendingProc = nullptr;

// CreateWindowExW sends messages before it returns, when the map has no entry yet; g_pendingProc
// serves those. A nonzero result counts as handled and is returned as TRUE, zero goes on to
// DefWindowProcW.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Procs().find(hwnd);
    DLGPROC proc = it != Procs().end() ? it->second : g_pendingProc;
    if (proc && proc(hwnd, message, wParam, lParam)) return TRUE;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void PrepareProgram() {
    static const bool prepared = [] {
        setenv("TESSARO_DISPLAY", "none", 1);
        g_hInstance = GetModuleHandleW(nullptr);
        CImageUtil::GetInstance()->m_hInstance = g_hInstance;
        SHInitExtraControls();
        CreateMainFonts();
        LoadMainBitmaps();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"DialogHost";
        RegisterClassW(&wc);
        return true;
    }();
    (void)prepared;
}

void FillChannels(int nCount, DWORD dwFirst) {
    g_ChannelManager.ClearChannelList();
    for (int i = 0; i < nCount; ++i) g_ChannelManager.AddChannel(FALSE, 0, dwFirst + static_cast<DWORD>(i) * 10, L"");
}

// The box may not be up yet, so the thread tries up to 1000 times, 5 ms apart, about 5 s of real
// time. After that it gives up and answered() stays false.
BoxAnswer::BoxAnswer(int nAnswer)
    : m_thread([this, nAnswer] {
          for (int i = 0; i < 1000 && !m_bAnswered; ++i) {
              std::string why;
              if (tessaro::shell::answerBox(nAnswer, why) == tessaro::shell::InputResult::Ok)
                  m_bAnswered = true;
              else
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
      }) {}

BoxAnswer::~BoxAnswer() { m_thread.join(); }

void Turn(int nMode) {
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_DISPLAYORIENTATION;
    dm.dmDisplayOrientation = nMode == 1 ? DMDO_90 : DMDO_0;
    ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr);
    g_nDisplayMode = GetDisplayMode();
}

DialogHost::DialogHost(DLGPROC pfnProc, LPARAM lParam) {
    PrepareProgram();
    g_pendingProc = pfnProc;
    m_hwnd = CreateWindowExW(0, L"DialogHost", L"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, g_hInstance, nullptr);
    Procs()[m_hwnd] = pfnProc;
    g_pendingProc = nullptr;
    // A plain window gets no WM_INITDIALOG from the system.
    pfnProc(m_hwnd, WM_INITDIALOG, 0, lParam);
    pump();
}

DialogHost::~DialogHost() {
    DestroyWindow(m_hwnd);
    // Erased only after DestroyWindow, so that WM_DESTROY still reaches the procedure.
    Procs().erase(m_hwnd);
    pump();
}

void DialogHost::pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void DialogHost::tick() {
    tessaro::kernel::advanceVirtualClock(1);
    pump();
}

}  // namespace dialogs_test
