// A sound card's capture stream through ALSA, in the platform's audio format (16-bit
// stereo at the audio rate; the "plughw" layer converts what the card offers). Reads never
// block; the latency is held to about a quarter of a second, older sound is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaro::fmr {

class AlsaCapture {
public:
    // Card `card`, device 0; null with `error` set when it cannot be opened.
    static std::unique_ptr<AlsaCapture> open(int card, std::string* error);
    ~AlsaCapture();
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;

    // Up to `frames` interleaved frames that have arrived; 0 when none are waiting.
    std::size_t read(std::int16_t* out, std::size_t frames);

private:
    struct Pcm;
    explicit AlsaCapture(std::unique_ptr<Pcm> pcm);
    std::unique_ptr<Pcm> pcm_;
};

}  // namespace tessaro::fmr
