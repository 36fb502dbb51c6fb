// What the desktop's media widget shows of the radio: the station as a track.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

namespace tessaro::desktop {

struct StationMetadata {
    std::string title;      // the RDS name, or the frequency when there is none
    std::string artist;     // the frequency, "98.30 MHz", beside an RDS name; else empty
    std::string album;      // "FM Radio"
    std::string trackId;    // an object path naming the frequency
    std::uint32_t frequency = 0;  // 10 kHz units, as the radio publishes it
};

// frequency in 10 kHz units (0: none tuned yet); psName as the RDS service publishes it
// (padded, possibly empty or longer than a display can hold). Every string is valid UTF-8.
StationMetadata describeStation(DWORD frequency, const std::wstring& psName);

// "Playing" while the radio is on, "Stopped" otherwise.
const char* playbackStatus(bool radioOn);

}  // namespace tessaro::desktop
