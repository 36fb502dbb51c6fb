// A touch button for one of the six preset channels. User-interface thread only.
#pragma once

#include "ui/main/TouchButton.h"

class CPresetButton : public CTouchButton {
public:
    CPresetButton();
    void Execute(int nPresetIndex, BOOL bDeleteMode);

    DWORD m_dwFrequency;
    WCHAR m_szNote[MAX_PATH];
    int m_nPresetIndex;
};
