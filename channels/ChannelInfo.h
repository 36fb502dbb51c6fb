// One channel of the channel list: also the form of the current channel. A value type,
// copied whole in and out of the list manager.
#pragma once

#include "platform/base/WinTypes.h"

// The note field holds 260 UTF-16 code units with the terminator, so at most 259 units
// of text.
#define CHANNEL_NOTE_CCH MAX_PATH

struct CHANNELINFO {
    DWORD dwFrequency;               // 10 kHz units
    WCHAR szNote[CHANNEL_NOTE_CCH];  // user note or RDS station name, terminated
    INT nPresetIndex;                // 1..6: bound to that preset button; 0: not bound
    BOOLEAN bPreset;                 // counts as a preset channel
};
