// The tuner's band tables: edges and channel spacing per band code, in 10 kHz units.
#pragma once

#include "platform/base/WinTypes.h"

namespace tessaro::fmr {

struct Band {
    DWORD code;
    DWORD minFrequency;
    DWORD maxFrequency;
    DWORD spacing;
};

// Band codes 0 (USA), 1 (Europe), 2 (Japan) and 4 (China); any other code selects 1.
const Band& bandForCode(DWORD code);

// The next channel from `frequency` one spacing up or down, wrapping at the band edges.
DWORD nextChannel(const Band& band, DWORD frequency, bool upwards);

}  // namespace tessaro::fmr
