// The capture format a recording is opened with, checked from the caller's wave-format
// record. Only the fixed fields of the record are read: PCM has no extra bytes, whatever
// its cbSize says.
#pragma once

#include "platform/arecorder/ARecorder.h"

#include <string>
#include <variant>

namespace tessaro::arecorder {

struct CaptureFormat {
    int sampleRate = 0;  // of the file, one of the MP3 rates
    int channels = 0;    // 1 or 2
    int bitsPerSample = 0;  // 8 or 16: the sound is brought to this resolution before encoding
};

// The format, or why the record cannot be recorded (for the debug line).
std::variant<CaptureFormat, std::string> readCaptureFormat(const WAVEFORMATEX* format);

}  // namespace tessaro::arecorder
