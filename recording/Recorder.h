// Recording the radio into numbered MP3 files: the recording state, the start/stop
// toggle, the free space of the record folder and the elapsed-time text.
#pragma once

#include "platform/base/WinTypes.h"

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
// saving. Always 0.
int RecordOnOff();
// Space left in the record folder in MB (2^20 bytes), rounded down; 0 when unknown.
DWORD GetFreeDiskSpace();
// "HH:MM:SS" of the elapsed recording time into pszText (at least 9 units).
void GetRecordingTimeText(LPWSTR pszText);
