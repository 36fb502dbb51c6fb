// An MP3 file decoded with libmpg123, for the recorder tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::arecorder::testing {

struct DecodedMp3 {
    bool opened = false;
    long rate = 0;
    int channels = 0;
    int mpegVersion = -1;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int layer = 0;
    int bitrateKbps = 0;
    bool constantBitrate = false;
    double playerSeconds = 0;   // what a player shows before decoding (libmpg123's length)
    double infoSeconds = 0;     // what the info frame says (0: no info frame, or an empty one)
    double scannedSeconds = 0;  // counted frame by frame
    std::vector<std::int16_t> samples;  // interleaved

    // One channel between two moments, for measuring sections.
    std::vector<std::int16_t> left(double fromSeconds, double toSeconds) const { return side(0, fromSeconds, toSeconds); }
    std::vector<std::int16_t> right(double fromSeconds, double toSeconds) const { return side(1, fromSeconds, toSeconds); }
    std::vector<std::int16_t> side(int channel, double fromSeconds, double toSeconds) const;
};

DecodedMp3 decodeMp3(const std::filesystem::path& file);

// Root mean square of a stretch of samples.
double rms(const std::vector<std::int16_t>& samples);
// Rising zero crossings per second (the pitch of a clean tone).
double pitchHz(const std::vector<std::int16_t>& samples, long rate);

}  // namespace tessaro::arecorder::testing
