// LAME behind a small interface: tap-rate samples in the capture format's channels go in,
// MP3 bytes come out. Constant bit rate, with an info frame reserved at the start of the
// stream and filled in at the end (Mp3Encoder::writeInfoFrame). README.md says why these
// parameters.
#pragma once

#include "platform/arecorder/CaptureFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct lame_global_struct;

namespace tessaro::arecorder {

class Mp3Encoder {
public:
    // The encoder for samples at inputRate in the format's channels, encoding at the
    // format's rate; null with the reason when LAME refuses the parameters.
    static std::unique_ptr<Mp3Encoder> create(const CaptureFormat& format, int inputRate, std::string* error);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // The bytes ready after taking `frames` frames (interleaved when stereo); empty when
    // LAME holds them back for now. A negative LAME result is an empty span and failed().
    std::span<const std::uint8_t> encode(const std::int16_t* samples, std::size_t frames);
    // The last frames, after the final encode.
    std::span<const std::uint8_t> flush();
    // Rewrites the reserved first frame of the file with the stream's real length. The
    // file must be open for reading and writing and hold this stream from its start.
    void writeInfoFrame(std::FILE* file);

    bool failed() const { return failed_; }
    int bitrateKbps() const { return bitrateKbps_; }

private:
    Mp3Encoder(lame_global_struct* lame, int channels, int bitrateKbps);
    std::span<const std::uint8_t> result(int bytes);

    lame_global_struct* lame_;
    int channels_;
    int bitrateKbps_;
    bool failed_ = false;
    std::vector<std::uint8_t> out_;
};

// The constant bit rate chosen for a format (kbit/s).
int chooseBitrateKbps(const CaptureFormat& format);

}  // namespace tessaro::arecorder
