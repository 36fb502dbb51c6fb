// Touch vibration: a short effect when the pen goes down on a control and another when it
// is released, if the control panel has touch vibration on, at the strength it chose.
// The settings are read before every effect, so a change applies at the next touch.
// User-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/immvibe/ImmVibe.h"

// The control panel's values (HKEY_CURRENT_USER).
#define TOUCHVIBE_KEY L"ControlPanel\\VibeTonz"
#define TOUCHVIBE_VALUE L"TouchVibeOn"
#define TOUCHVIBESTRENGTH_VALUE L"TouchVibeStrength"

// The effect sets (RCDATA resources of the program).
#define IDR_VIBE_PRESS 1
#define IDR_VIBE_RELEASE 2

extern VibeInt32 g_hVibeDevice;  // VIBE_INVALID_DEVICE_HANDLE_VALUE while closed
extern VibeInt32 g_hVibeEffect;  // the last effect started
extern bool g_bVibeOpen;

void InitTouchVibe();
void CloseTouchVibe();
void PlayTouchPressVibe();
void PlayTouchReleaseVibe();

// The device strength for a control-panel strength step: 0..3 -> 2000..8000, any other
// step the strongest, 10000.
VibeInt32 TouchVibeStrength(DWORD dwStep);
