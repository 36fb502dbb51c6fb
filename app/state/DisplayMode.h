// The screen's orientation as every screen reads it: 0 portrait, 1 landscape.
#pragma once

#include <atomic>

// The orientation the screens lay themselves out for (0 portrait, 1 landscape).
extern std::atomic<int> g_nDisplayMode;

// Asks the display settings for the current orientation: turned by 0 or 180 degrees is
// portrait (0), by 90 or 270 degrees landscape (1).
int GetDisplayMode();
// Reads the orientation (GetDisplayMode) into g_nDisplayMode and returns it: the one
// writer of g_nDisplayMode, called where the window or a dialog comes up or the settings
// change.
int UpdateDisplayMode();
