// The main screen's controls: the touch buttons, the six preset buttons and the two
// trackbars, the refresh of the preset buttons from the channel list, and their set-up
// for the band plan and the orientation.
//
// Threads: the buttons belong to the user-interface thread. The trackbars are read and
// positioned by the seek worker too (see Trackbar.h); the delete mode is an atomic.
#pragma once

#include "app/state/PresetButton.h"
#include "app/state/TouchButton.h"
#include "app/state/Trackbar.h"

#include <atomic>

extern CTouchButton btnTitle;
extern CTouchButton btnVolume;
extern CTouchButton btnRew;
extern CTouchButton btnFF;
extern CTouchButton btnPlay;
extern CTouchButton btnStop;
extern CPresetButton btnChannel1;
extern CPresetButton btnChannel2;
extern CPresetButton btnChannel3;
extern CPresetButton btnChannel4;
extern CPresetButton btnChannel5;
extern CPresetButton btnChannel6;

// The frequency the next tune goes to, and the volume level 0..kVolumeBarTop.
extern CTrackbar g_FreqTrackbar;
extern CTrackbar g_VolumeTrackbar;

// The volume bar's top level: it has the levels 0..5.
inline constexpr LONG kVolumeBarTop = 5;
// A stored radio volume held to the bar's levels. The stored value is 20 on a first start
// and may be any number another program wrote.
LONG VolumeBarLevel(DWORD dwStoredVolume);

// The delete mode of the presets ("Delete Favorite").
extern std::atomic<BOOLEAN> g_bDeleteFavoriteMode;

// Preset button n, 1..6.
CPresetButton& PresetButton(int nPresetIndex);

// Copies each preset's frequency and note from the channel list into its button (the
// channel list calls it after a list switch, through SetPresetRefreshProc).
void RefreshPresetButtons();
// The same for one preset, 1..6.
void RefreshPresetButton(int nPresetIndex);
// Sets both trackbars up for the band plan and the display mode when the main window is
// created: range, thumb, line size; the frequency at the current channel, the volume at
// the stored radio volume held to the bar's levels (VolumeBarLevel).
void SetupTrackbars();
// Gives every button its rectangle for the current orientation.
void LayoutMainButtons();
// Clears the pressed and long-pressed flags of all twelve buttons.
void ClearButtonFlags();
