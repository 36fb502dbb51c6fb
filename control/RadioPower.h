// Switching the radio on and off, the volume level sent to the tuner, the output switch,
// and the radio's start-up while the main window is created.
//
// Threads: TessaroOnOff runs on the UI thread only (buttons, keys, activation, the private
// messages, and the headset and call notifications through WM_NOTIFY_REQUEST). Power-on
// talks to the tuner on the UI thread; power-off is done by RadioInterfaceThread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Once, from OnCreate: settings, last frequency, power when a headset is present, stereo,
// headset output, tune and volume (the stored radio volume held to the bar's 0..5).
void InitRadio();
// Off when on, on when off (after the TV-out, headset, camera and call checks).
void TessaroOnOff();

// The level handed to SetVolume: fVolume × the system volume (single precision),
// truncated. With bLiftFaint, a product between 0 and 1 gives 30 instead of 0, so a faint
// but non-zero setting is still heard after power-on.
DWORD GetVolumeLevel(float fVolume, float fSystemVolume, BOOL bLiftFaint);
// The level of the volume trackbar's position at the current system volume.
DWORD GetTrackbarVolumeLevel(BOOL bLiftFaint);

// Warning box with text string nText and caption string 1 ("FM Radio"), brought to the
// front; answers what MessageBoxW answered.
int ShowWarningBox(HWND hwndOwner, UINT nText);
