// The state the main screen keeps between messages: what its paint shows besides the
// controls (volume bar, held zones, animation frame) and what its input handlers
// remember within a gesture or a key press. User-interface thread only; the delete mode
// (MainControls.h) is the one flag other code reads.
#pragma once

#include "platform/base/WinTypes.h"

// Shown by the paint.
extern BOOL g_bShowVolumeBar;
extern BOOL g_bVolumeUpHeld;
extern BOOL g_bVolumeDownHeld;
extern int g_nAnimationFrame;  // 0..13

// Kept by the input handlers.
extern int g_nSweepStartX;           // x of the pen-down that began a swipe
extern BOOL g_bSweepStarted;         // this gesture began in the sweep zone
extern BOOL g_bPenDown;              // a pen-down of this window has not been released yet
extern int g_nLeftKeyCount;          // key-downs of the left key since its key-up
extern int g_nRightKeyCount;
extern BOOL g_bIgnoreNextDeactivate; // starts TRUE; the first deactivation clears it

// A key held down repeats for as long as it is held; its count stops growing here, well
// past the four key-downs that make a long press.
inline constexpr int kKeyCountLimit = 1000;
