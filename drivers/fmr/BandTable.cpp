/*
 * Holds the limits of each band as constants and steps from channel to channel inside them.
 */
#include "drivers/fmr/BandTable.h"

namespace tessaro::fmr {
namespace {

constexpr Band kUSA{0, 8750, 10790, 20};
constexpr Band kEurope{1, 8750, 10800, 10};
constexpr Band kJapan{2, 7600, 10800, 10};
constexpr Band kChina{4, 8750, 10800, 1};

}  // namespace

const Band& bandForCode(DWORD code) {
    switch (code) {
    case 0: return kUSA;
    case 2: return kJapan;
    case 4: return kChina;
    default: return kEurope;
    }
}

DWORD nextChannel(const Band& band, DWORD frequency, bool upwards) {
    // A frequency outside the band enters at the edge where a wrapping step would land.
    if (frequency < band.minFrequency || frequency > band.maxFrequency)
        return upwards ? band.minFrequency : band.maxFrequency;
    if (upwards) {
        const DWORD next = frequency + band.spacing;
        // In the USA band 10790 + 20 passes the top, so the step goes to 8750.
        return next > band.maxFrequency ? band.minFrequency : next;
    }
    // In the Europe band 8755 lies below 8760, so a step down goes to 10800 and not to 8745.
    if (frequency < band.minFrequency + band.spacing) return band.maxFrequency;
    return frequency - band.spacing;
}

}  // namespace tessaro::fmr
