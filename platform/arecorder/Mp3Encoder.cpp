/*
 * Wraps one LAME stream from set-up to its closing info frame. create() configures the handle,
 * encode() is called for each run of samples, flush() once after the last, and writeInfoFrame()
 * when all those bytes are in the file. encode() and flush() share the buffer out_, so a returned
 * span holds only until the next call of either.
 */
#include "platform/arecorder/Mp3Encoder.h"

#include <lame/lame.h>

namespace tessaro::arecorder {
namespace {

// "Good quality, fast" in LAME's own words; about 120x real time here on the radio's format.
constexpr int kLameQuality = 5;

// LAME's worst case of 1.25 bytes per sample plus 7200: 1152 frames need 1440 + 7200 = 8640. With
// 0 frames it leaves the 7200 that a flush needs.
std::size_t worstCaseBytes(std::size_t frames) { return frames * 5 / 4 + 7200; }

}  // namespace

// Examples: 44100 Hz stereo gets 128, 22050 Hz gets 64 in mono or stereo, and 8000 Hz gets 32.
int chooseBitrateKbps(const CaptureFormat& format) {
    // The info frame is one frame of the stream's own bit rate: below these rates it
    // does not fit (LAME then leaves it out and players can only guess the duration).
    if (format.sampleRate >= 32000) return format.channels == 2 ? 128 : 64;
    if (format.sampleRate >= 16000) return 64;
    return 32;
}

std::unique_ptr<Mp3Encoder> Mp3Encoder::create(const CaptureFormat& format, int inputRate, std::string* error) {
    lame_t lame = lame_init();
    if (lame == nullptr) {
        *error = "the encoder cannot be set up";
        return nullptr;
    }
    const int kbps = chooseBitrateKbps(format);
    lame_set_in_samplerate(lame, inputRate);
    lame_set_out_samplerate(lame, format.sampleRate);
    lame_set_num_channels(lame, format.channels);
    lame_set_mode(lame, format.channels == 2 ? JOINT_STEREO : MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, kLameQuality);
    lame_set_bWriteVbrTag(lame, 1);
    // Makes the settings above take effect, so it must follow them all. On refusal no Mp3Encoder
    // owns the handle yet, so it is closed here.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        *error = "the encoder refuses " + std::to_string(format.sampleRate) + " Hz at " + std::to_string(kbps) + " kbit/s";
        return nullptr;
    }
    return std::unique_ptr<Mp3Encoder>(new Mp3Encoder(lame, format.channels, kbps));
}

Mp3Encoder::Mp3Encoder(lame_global_struct* lame, int channels, int bitrateKbps)
    : lame_(lame), channels_(channels), bitrateKbps_(bitrateKbps) {}

Mp3Encoder::~Mp3Encoder() { lame_close(lame_); }

// A negative count marks the encoder as failed for good; encode() and flush() then return empty
// spans without calling LAME.
std::span<const std::uint8_t> Mp3Encoder::result(int bytes) {
    if (bytes < 0) {
        failed_ = true;
        return {};
    }
    return {out_.data(), static_cast<std::size_t>(bytes)};
}

std::span<const std::uint8_t> Mp3Encoder::encode(const std::int16_t* samples, std::size_t frames) {
    if (failed_ || frames == 0) return {};
    out_.resize(worstCaseBytes(frames));
    const int count = static_cast<int>(frames);
    const int size = static_cast<int>(out_.size());
    if (channels_ == 2)
        return result(lame_encode_buffer_interleaved(lame_, const_cast<short*>(samples), count, out_.data(), size));
    // Mono input is passed as both left and right, because this call takes one pointer for each
    // channel.
    return result(lame_encode_buffer(lame_, samples, samples, count, out_.data(), size));
}

std::span<const std::uint8_t> Mp3Encoder::flush() {
    if (failed_) return {};
    out_.resize(worstCaseBytes(0));
    return result(lame_encode_flush(lame_, out_.data(), static_cast<int>(out_.size())));
}

void Mp3Encoder::writeInfoFrame(std::FILE* file) { lame_mp3_tags_fid(lame_, file); }

}  // namespace tessaro::arecorder
