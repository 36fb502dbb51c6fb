/*
 * Each output sample depends on its own frame alone, so a recording can be converted piece by
 * piece with no state between calls.
 */
#include "platform/arecorder/SampleConverter.h"

#include <algorithm>

namespace tessaro::arecorder {
namespace {

// Rounds to a multiple of 256: 200 becomes 256. The clamp matters at the top, where 32767 would
// round to 128 steps and is held at 127, giving 32512.
std::int16_t toEightBits(int sample) {
    const int rounded = std::clamp((sample + 128) >> 8, -128, 127);
    return static_cast<std::int16_t>(rounded * 256);
}

}  // namespace

void convertSamples(const std::int16_t* stereo, std::size_t frames, const CaptureFormat& format, std::int16_t* out) {
    const bool eightBits = format.bitsPerSample == 8;
    if (format.channels == 1) {
        for (std::size_t i = 0; i < frames; ++i) {
            const int mixed = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
            out[i] = eightBits ? toEightBits(mixed) : static_cast<std::int16_t>(mixed);
        }
        return;
    }
    if (!eightBits) {
        std::copy_n(stereo, frames * 2, out);
        return;
    }
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = toEightBits(stereo[i]);
}

}  // namespace tessaro::arecorder
