/*
 * Checks a wave-format record field by field and returns either the three values a recording needs
 * or a text naming the first field that does not fit. The order matters: channels, bits and rate
 * are known to be in range before the derived sizes are computed from them.
 */
#include "platform/arecorder/CaptureFormat.h"

#include <algorithm>
#include <array>

namespace tessaro::arecorder {
namespace {

// The sampling rates of MPEG-1, MPEG-2 and MPEG-2.5 layer III.
constexpr std::array<DWORD, 9> kMp3Rates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

}  // namespace

std::variant<CaptureFormat, std::string> readCaptureFormat(const WAVEFORMATEX* format) {
    if (format == nullptr) return std::string("no format");
    // Copy the fixed fields and nothing past them.
    const WAVEFORMATEX f = *format;
    if (f.wFormatTag != WAVE_FORMAT_PCM) return "format tag " + std::to_string(f.wFormatTag) + " is not PCM";
    if (f.nChannels != 1 && f.nChannels != 2) return std::to_string(f.nChannels) + " channels";
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return std::to_string(f.wBitsPerSample) + " bits per sample";
    if (std::find(kMp3Rates.begin(), kMp3Rates.end(), f.nSamplesPerSec) == kMp3Rates.end())
        return std::to_string(f.nSamplesPerSec) + " samples per second";
    // For 2 channels of 16 bits this is 2 * 16 / 8 = 4 bytes, so 44100 samples per second must
    // state 176400 bytes. The largest accepted product, 48000 * 4, is far from overflowing a
    // DWORD.
    const DWORD blockAlign = f.nChannels * f.wBitsPerSample / 8u;
    if (f.nBlockAlign != blockAlign)
        return "block alignment " + std::to_string(f.nBlockAlign) + " for " + std::to_string(blockAlign) + "-byte frames";
    if (f.nAvgBytesPerSec != f.nSamplesPerSec * blockAlign)
        return "average bytes per second " + std::to_string(f.nAvgBytesPerSec) + " for " +
               std::to_string(f.nSamplesPerSec * blockAlign);
    return CaptureFormat{static_cast<int>(f.nSamplesPerSec), f.nChannels, f.wBitsPerSample};
}

}  // namespace tessaro::arecorder
