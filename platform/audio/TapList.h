// The tap subscribers of the output stream (see Audio.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaro::audio {

void deliverToTaps(const std::int16_t* interleaved, std::size_t frames);

}  // namespace tessaro::audio
