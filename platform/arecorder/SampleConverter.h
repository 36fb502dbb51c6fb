// Brings the tap's 16-bit stereo frames to the capture format's channels and resolution:
// stereo is averaged for a mono recording, and an 8-bit recording keeps only what 8 bits
// hold (rounded), as a sound card capturing in that format would. The result stays 16-bit
// for the encoder; the sampling rate is the encoder's to change.
#pragma once

#include "platform/arecorder/CaptureFormat.h"

#include <cstddef>
#include <cstdint>

namespace tessaro::arecorder {

// out holds frames * format.channels samples.
void convertSamples(const std::int16_t* stereo, std::size_t frames, const CaptureFormat& format, std::int16_t* out);

}  // namespace tessaro::arecorder
