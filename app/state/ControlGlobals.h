// The application's shared state: the main window and its bars, the workers and their
// events, the notification handles, and the words the threads pass between them.
//
// Threads: the UI thread, RadioInterfaceThread, SelfTuneThread and the registry
// notification thread all read these. Each is written whole; the handles a worker creates
// while the UI thread already runs are atomics, so a SetEvent from the UI thread sees
// either the event or null (which SetEvent refuses).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowTypes.h"

#include <atomic>

// Private messages of the main window: the control interface offered to other programs,
// and the warning box the program posts to itself.
#define WM_TESSARO_ON (WM_APP + 0x66)
#define WM_TESSARO_OFF (WM_APP + 0x67)
#define WM_TESSARO_SEEKUP (WM_APP + 0x68)
#define WM_TESSARO_SEEKDOWN (WM_APP + 0x69)
#define WM_CHANGE_EARJACK (WM_APP + 0xCA)
// Sent to the alarm program's "WAKEDESK" window.
#define WM_WAKEDESK_NOTIFY (WM_APP + 0xC9)

// WM_CHANGE_EARJACK's wParam.
#define EARJACK_REMOVED 0
#define EARJACK_LOW_BATTERY 1
#define EARJACK_DISK_FULL 2

// Timers of the main window.
#define ID_ANIMATION_TIMER 500
#define ID_REC_TIME_TIMER 400
#define ID_REC_BLINK_TIMER 600
#define ID_REC_IDLE_TIMER 700
#define ID_REC_READY_BTN_TIMER 800
#define ID_VOLUME_POPUP_TIMER 900
#define ID_SEEKDOWN_LONGPRESS_TIMER 1000
#define ID_SEEKUP_LONGPRESS_TIMER 1100

// The class of the main window, and its icon.
#define TESSARO_CLASS_NAME L"FM Radio"
#define IDI_TESSARO 101

// Menus of the main window.
#define IDM_MAIN_MENU 4
#define IDM_RECORD_MENU 209

// Number of registry notifications the program keeps.
#define TESSARO_NOTIFY_COUNT 8

extern HINSTANCE g_hInstance;
extern std::atomic<HWND> g_hMainWnd;
extern std::atomic<HWND> g_hMenuBar;
extern std::atomic<HWND> g_hMainMenuBar;
extern std::atomic<HWND> g_hRecordMenuBar;
// The orientation before the last settings change (g_nDisplayMode is the current one).
extern int g_nPrevDisplayMode;

extern HANDLE g_hRadioThread;
extern HANDLE g_hSelfTuneThread;
extern HREGNOTIFY g_hNotify[TESSARO_NOTIFY_COUNT];
extern HBRUSH g_hChannelDlgBrush;

extern std::atomic<BOOLEAN> g_bScanning;
extern std::atomic<BOOLEAN> g_bRadioOffByCall;
// Set by the power toggle when it hands the power-off to RadioInterfaceThread, cleared by
// that thread once the tuner is off: until then the radio still reads as on.
extern std::atomic<BOOLEAN> g_bRadioOffPending;
extern std::atomic<DWORD> g_dwActiveCallCnt;

// RadioInterfaceThread's events, in its wait order.
extern std::atomic<HANDLE> g_hRadioOffEvent;
extern std::atomic<HANDLE> g_hRadioOnEvent;
extern std::atomic<HANDLE> g_hTuneEvent;
extern std::atomic<HANDLE> g_hVolumeEvent;
extern std::atomic<HANDLE> g_hSeekUpEvent;
extern std::atomic<HANDLE> g_hSeekDownEvent;
extern std::atomic<HANDLE> g_hSelfTuneSeekEvent;
extern std::atomic<HANDLE> g_hRadioThreadExitEvent;
// SelfTuneThread's events.
extern std::atomic<HANDLE> g_hAutoSeekDoneEvent;
extern std::atomic<HANDLE> g_hSelfTuneStartEvent;
extern std::atomic<HANDLE> g_hSelfTuneOffEvent;

// The frequency the last seek or scan step stopped on; 0 when it failed. Written by
// RadioInterfaceThread only.
extern std::atomic<DWORD> g_dwSeekedFreq;
