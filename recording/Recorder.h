// Recording the radio into numbered MP3 files: the recording state, the start/stop
// toggle (which starts and stops the recording's timers; the main screen's OnTimer
// handles them), the free space of the record folder and the elapsed-time text.
//
// Threads: every start and stop runs on the UI thread (the main window's thread), so the
// menu bars and timers are switched by their owner and no two stops can interleave.
// RecordOnOff called on any other thread only asks the UI thread to stop a running
// recording (it posts the request and returns). g_Recording is read from every thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

#include <atomic>

struct TESSARO_RECORDING {
    // 0 idle, 1 starting, 2 recording, 3 saving.
    std::atomic<int> nRecordingStatus{0};
    std::atomic<DWORD> dwElapsedSeconds{0};
    // Blink phase of the recording dot.
    std::atomic<BOOLEAN> bShowProgressing{0};
};

extern TESSARO_RECORDING g_Recording;

// Starts a recording when idle, stops it while recording; nothing while starting or
// saving. Always 0. A start is refused, with a warning box, for an empty or unreadable
// battery (string 52), less than 1 MB free or a store that is full (string 51), and for
// every other reason it cannot record (string 125): a record folder that is missing or
// read-only, a record path that does not fit 260 units, a file that cannot be made.
int RecordOnOff();
// Space left in the record folder in MB (2^20 bytes), rounded down; 0 when the folder
// cannot be queried.
DWORD GetFreeDiskSpace();
// "HH:MM:SS" of the elapsed recording time (hours modulo 24) into pszText (at least 9
// units).
void GetRecordingTimeText(LPWSTR pszText);
