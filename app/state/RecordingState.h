// The recording state, read from every thread (the paint, the workers, the notification
// callbacks); the recorder in recording/ is its one writer.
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
