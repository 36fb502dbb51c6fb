/*
 * Gives storage and start values to the state that the user-interface thread, the workers and the
 * notification thread share. All of it starts as null or zero through constant initialisers, so it
 * is set before WinMain and does not depend on the start-up order of other files.
 */
#include "app/state/ControlGlobals.h"

HINSTANCE g_hInstance = nullptr;
std::atomic<HWND> g_hMainWnd{nullptr};
std::atomic<HWND> g_hMenuBar{nullptr};
std::atomic<HWND> g_hMainMenuBar{nullptr};
std::atomic<HWND> g_hRecordMenuBar{nullptr};
int g_nPrevDisplayMode = 0;

HANDLE g_hRadioThread = nullptr;
HANDLE g_hSelfTuneThread = nullptr;
HREGNOTIFY g_hNotify[TESSARO_NOTIFY_COUNT] = {};
HBRUSH g_hChannelDlgBrush = nullptr;

std::atomic<BOOLEAN> g_bScanning{0};
std::atomic<BOOLEAN> g_bRadioOffByCall{0};
std::atomic<BOOLEAN> g_bRadioOffPending{0};
std::atomic<DWORD> g_dwActiveCallCnt{0};

std::atomic<HANDLE> g_hRadioOffEvent{nullptr};
std::atomic<HANDLE> g_hRadioOnEvent{nullptr};
std::atomic<HANDLE> g_hTuneEvent{nullptr};
std::atomic<HANDLE> g_hVolumeEvent{nullptr};
std::atomic<HANDLE> g_hSeekUpEvent{nullptr};
std::atomic<HANDLE> g_hSeekDownEvent{nullptr};
std::atomic<HANDLE> g_hSelfTuneSeekEvent{nullptr};
std::atomic<HANDLE> g_hRadioThreadExitEvent{nullptr};
std::atomic<HANDLE> g_hAutoSeekDoneEvent{nullptr};
std::atomic<HANDLE> g_hSelfTuneStartEvent{nullptr};
std::atomic<HANDLE> g_hSelfTuneOffEvent{nullptr};

// Starts at the failure value, so a read before the first seek cannot pass for a station.
std::atomic<DWORD> g_dwSeekedFreq{0};
