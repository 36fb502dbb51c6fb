/*
 * Opens a card's capture stream without blocking and hands out sound as it arrives. open sets
 * format and latency and starts the stream, or gives ALSA's reason for failing; read first
 * discards a backlog, then takes what is there and restarts the stream after an error.
 */
#include "drivers/fmr/AlsaCapture.h"

#include "platform/audio/Audio.h"

#include <alsa/asoundlib.h>

namespace tessaro::fmr {
namespace {

constexpr unsigned kLatencyUs = 250000;
constexpr snd_pcm_sframes_t kKeepFrames = audio::kSampleRate / 4;

}  // namespace

struct AlsaCapture::Pcm {
    snd_pcm_t* handle = nullptr;
    ~Pcm() {
        if (handle) snd_pcm_close(handle);
    }
};

AlsaCapture::AlsaCapture(std::unique_ptr<Pcm> pcm) : pcm_(std::move(pcm)) {}
AlsaCapture::~AlsaCapture() = default;

std::unique_ptr<AlsaCapture> AlsaCapture::open(int card, std::string* error) {
    auto pcm = std::make_unique<Pcm>();
    const std::string name = "plughw:" + std::to_string(card) + ",0";
    int result = snd_pcm_open(&pcm->handle, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    // Each step runs only if the one before gave 0, so result holds the first error. On failure
    // the Pcm destructor closes a handle that was opened.
    if (result == 0)
        result = snd_pcm_set_params(pcm->handle, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, audio::kChannels,
                                    audio::kSampleRate, 1, kLatencyUs);
    if (result == 0) result = snd_pcm_start(pcm->handle);
    if (result != 0) {
        *error = "cannot capture from " + name + ": " + snd_strerror(result);
        return nullptr;
    }
    return std::unique_ptr<AlsaCapture>(new AlsaCapture(std::move(pcm)));
}

std::size_t AlsaCapture::read(std::int16_t* out, std::size_t frames) {
    snd_pcm_t* pcm = pcm_->handle;
    snd_pcm_sframes_t waiting = snd_pcm_avail(pcm);
    // The card's clock and ours drift apart; what piles up beyond the latency is skipped.
    if (waiting > kKeepFrames + static_cast<snd_pcm_sframes_t>(frames))
        snd_pcm_forward(pcm, static_cast<snd_pcm_uframes_t>(waiting - kKeepFrames));
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm, out, frames);
    if (got >= 0) return static_cast<std::size_t>(got);
    // snd_pcm_recover only prepares the stream again after an overrun, so capture has to be
    // started anew; this call yields no frames.
    if (got != -EAGAIN && snd_pcm_recover(pcm, static_cast<int>(got), 1) == 0) snd_pcm_start(pcm);
    return 0;
}

}  // namespace tessaro::fmr
