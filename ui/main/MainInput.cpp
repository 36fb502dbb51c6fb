// Pen, key, timer, activation and settings-change handling of the main screen.
#include "ui/main/MainScreen.h"

#include "channels/ChannelListManager.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainLayout.h"
#include "ui/support/DisplayMode.h"

void OnLButtonDown(HWND, int, int) {}
void OnMouseMove(HWND, int, int) {}
void OnLButtonUp(HWND, int, int) {}
void OnKeyDown(HWND, UINT) {}
void OnKeyUp(HWND, UINT) {}
void OnTimer(HWND, UINT_PTR) {}
void OnActivate(HWND, UINT, HWND) {}

void OnSettingChange(HWND hwnd) {
    g_nDisplayMode = GetDisplayMode();
    WCHAR szLine[128];
    wsprintfW(szLine, L"[TESSARO APP] OnSettingChange :: g_nDisplayMode = %d \r\n", g_nDisplayMode.load());
    OutputDebugStringW(szLine);
    const RECT& rcVolume = GetLayoutRect(LAYOUT_VOLUME_BAR);
    g_VolumeTrackbar.SetTrackRect(rcVolume.left, rcVolume.top, rcVolume.right, rcVolume.bottom);
    g_VolumeTrackbar.SetPos(g_VolumeTrackbar.GetPos());
    const RECT& rcFreq = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
    g_FreqTrackbar.SetTrackRect(rcFreq.left, rcFreq.top, rcFreq.left + 228, rcFreq.top + 45);
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CALLBACK IdleTimerResetProc(HWND, UINT, UINT_PTR, DWORD) {
    SHIdleTimerResetEx(10);
    OutputDebugStringW(L"[TESSARO APP] IdleTimerResetProc()TimerResetted\r\n");
}
