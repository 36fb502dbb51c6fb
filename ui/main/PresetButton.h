// A touch button for one of the six preset channels: it shows a copy of its channel's
// frequency and note and carries out the preset's action when it is released.
// User-interface thread only.
#pragma once

#include "ui/main/TouchButton.h"

class CPresetButton : public CTouchButton {
public:
    CPresetButton();
    // The action of a released preset: delete mode unbinds its channel; a tap tunes to it;
    // a hold (or any release on an empty preset) stores the current channel in it, or
    // warns that the channel already is a preset. A changed preset is saved to the file
    // at once. The caller copies the list's frequency and note back into the button
    // afterwards.
    void Execute(int nPresetIndex, BOOL bDeleteMode);

    DWORD m_dwFrequency;      // 10 kHz units; 0: the preset is empty
    WCHAR m_szNote[MAX_PATH];
    int m_nPresetIndex;       // 1..6, set at each action
};
