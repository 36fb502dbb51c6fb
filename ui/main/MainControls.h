// The main screen's controls: the touch buttons, the six preset buttons and the two
// trackbars, and the refresh of the preset buttons from the channel list.
#pragma once

#include "ui/main/PresetButton.h"
#include "ui/main/TouchButton.h"
#include "ui/main/Trackbar.h"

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

// The frequency the next tune goes to, and the volume level 0..5.
extern CTrackbar g_FreqTrackbar;
extern CTrackbar g_VolumeTrackbar;

// The delete mode of the presets ("Delete Favorite").
extern std::atomic<BOOLEAN> g_bDeleteFavoriteMode;

// Copies each preset's frequency and note from the channel list into its button.
void RefreshPresetButtons();
// Sets both trackbars up for the band plan and the display mode when the main window is
// created.
void SetupTrackbars();
