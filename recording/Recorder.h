// Recording the radio into numbered MP3 files: the start/stop toggle (which starts and
// stops the recording's timers on the main window) and the handling of those timers, the
// free space of the record folder and the elapsed-time text. The recording state it writes is
// g_Recording (app/state/RecordingState.h).
//
// Threads: every start and stop runs on the UI thread (the main window's thread), so the
// menu bars and timers are switched by their owner and no two stops can interleave.
// RecordOnOff called on any other thread only asks the UI thread to stop a running
// recording (it posts the request and returns). g_Recording is read from every thread.
#pragma once

#include "app/state/RecordingState.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Starts a recording when idle, stops it while recording; nothing while starting or
// saving. Always 0. A start is refused, with a warning box, for an empty or unreadable
// battery (string 52), less than 1 MB free or a store that is full (string 51), and for
// every other reason it cannot record (string 125): a record folder that is missing or
// read-only, a record path that does not fit 260 units, a file that cannot be made.
int RecordOnOff();
// The UI thread's half of a stop asked for off it: stops the recording if it still runs
// (status 2) and returns TRUE; in any other state it does nothing and returns FALSE, so a
// late request starts nothing.
BOOL StopRecordingIfRunning();
// The main window's handling of the recording's timers: ID_REC_TIME_TIMER (the storage
// check, then one second counted), ID_REC_BLINK_TIMER (the dot's blink) and
// ID_REC_READY_BTN_TIMER (starting becomes recording, saving becomes idle). FALSE for any
// other timer. UI thread.
BOOL OnRecordingTimer(HWND hwnd, UINT_PTR nTimerId);
// Timer callback of ID_REC_IDLE_TIMER: keeps the device awake while a recording runs.
void CALLBACK IdleTimerResetProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
// Space left in the record folder in MB (2^20 bytes), rounded down; 0 when the folder
// cannot be queried.
DWORD GetFreeDiskSpace();
// "HH:MM:SS" of the elapsed recording time (hours modulo 24) into pszText (at least 9
// units).
void GetRecordingTimeText(LPWSTR pszText);
