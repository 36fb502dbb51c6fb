// The sound the tuner hears: each station's programme (a recognisable sound of its own),
// hiss between stations, and the two mixed by signal strength.
#pragma once

#include "drivers/fmr/Air.h"

#include <cstddef>
#include <cstdint>

namespace tessaro::fmr {

struct ReceptionState {
    const Station* station = nullptr;  // null between stations
    int signal = 0;
    unsigned volume = 0;  // 0..30
    bool stereo = true;
};

class ProgrammeSynth {
public:
    // Renders `frames` interleaved stereo frames of 16-bit sound at the audio rate.
    void render(const ReceptionState& state, std::int16_t* out, std::size_t frames);

private:
    double programmeSample(const Station& station, double t, bool right);
    double noise();

    std::uint64_t frame_ = 0;
    std::uint32_t rng_ = 0x12345678u;
    double talkLow_ = 0;
};

}  // namespace tessaro::fmr
