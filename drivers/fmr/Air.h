// The simulated broadcast the tuner receives: stations with their frequency, signal
// strength, RDS name and programme sound, and the tuner's timings. Read from air.conf in
// the device folder (written with the default air when missing); see README.md.
#pragma once

#include "platform/base/WinTypes.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaro::fmr {

enum class SoundKind { Tone, Chord, Arpeggio, Pulse, Talk, Noise };

struct Sound {
    SoundKind kind = SoundKind::Noise;
    unsigned pitchHz = 0;  // base pitch; unused for Noise
};

struct Station {
    DWORD frequency = 0;  // 10 kHz units
    int signal = 0;       // 0..100, what GET_RSSI reports while tuned to it
    Sound sound;
    std::wstring name;  // RDS programme-service name, may be empty
};

struct Air {
    int threshold = 12;   // a seek stops on a signal above this
    int noiseFloor = 8;   // signal between stations: 0..noiseFloor
    unsigned seekStepMs = 8;
    std::vector<Station> stations;  // sorted by frequency, no duplicates

    const Station* stationAt(DWORD frequency) const;
    // The signal strength the tuner measures at a frequency.
    int signalAt(DWORD frequency) const;
};

struct AirError {
    int line = 0;  // 1-based; 0 when the file could not be read
    std::string message;
    std::string text() const;  // "air.conf line 7: unknown sound 'hum'"
};

using AirResult = std::variant<Air, AirError>;

AirResult parseAir(std::string_view text);
// The air a new phone receives.
std::string_view defaultAirText();
// Reads `path`, writing the default air there first when it does not exist.
AirResult loadAirFile(const std::filesystem::path& path);

}  // namespace tessaro::fmr
