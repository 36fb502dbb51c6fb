// The two worker threads: RadioInterfaceThread runs one radio command at a time, as its
// events ask; SelfTuneThread runs the band scan, one seek step at a time through
// RadioInterfaceThread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// The seek that stops on the weak spur at 98.30 MHz goes on; a scan stops after this many
// counted steps.
inline constexpr DWORD kAvoidedFrequency = 9830;
inline constexpr int kWeakSignal = 20;
inline constexpr int kMaxScanSteps = 150;

// Thread entry points (the parameter is not used); each returns 1 when it ends.
DWORD RadioInterfaceThread(LPVOID lpParameter);
DWORD SelfTuneThread(LPVOID lpParameter);

// Asks RadioInterfaceThread to turn the radio off. Without that worker (it never started,
// or it has ended) the tuner is turned off here, on the calling thread, so a power-off
// never goes unanswered.
void RequestRadioOff();

// Starts both workers and returns once each holds its events, so a request made right
// after the window appears (a control message from another program) is never lost.
// FALSE when a thread could not be started.
BOOL StartWorkers(HWND hwnd);
