// The list switch of the main screen: FM 1 <-> FM 2 of the current region.
#pragma once

// Saves the current list, toggles the settings' list number, loads the other list and
// refreshes the preset buttons through the procedure set below.
void SwitchChannelList();

// The preset buttons live above this layer; their refresh is handed in by the main
// screen at start-up. Null (the default) skips that step.
using PRESETREFRESHPROC = void (*)();
void SetPresetRefreshProc(PRESETREFRESHPROC pfnRefresh);
