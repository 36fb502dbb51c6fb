// The output stream: a bounded ring drained by the SDL audio callback.
#include "platform/audio/Audio.h"

#include "platform/audio/TapList.h"
#include "platform/base/SdlSubsystemLock.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro::audio {
namespace {

constexpr std::size_t kRingFrames = static_cast<std::size_t>(kSampleRate) * kBufferedMs / 1000;

struct OutputState {
    // Serialises opening and closing. Never held by the SDL callback, so SDL's device lock
    // may be taken under it; `lock` is never held across an SDL call.
    std::mutex control;
    std::mutex lock;
    std::condition_variable room;
    SDL_AudioDeviceID device = 0;
    std::vector<std::int16_t> ring = std::vector<std::int16_t>(kRingFrames * kChannels);
    std::size_t readFrame = 0;
    std::size_t filledFrames = 0;
    std::uint64_t played = 0;
    // Pacing without a device.
    std::chrono::steady_clock::time_point due{};
};

OutputState& state() {
    static OutputState* instance = new OutputState;  // lives past exit: the callback may still run
    return *instance;
}

void SDLCALL pull(void*, Uint8* stream, int length) {
    auto& s = state();
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t wanted = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kChannels);
    std::size_t given = 0;
    {
        std::lock_guard guard(s.lock);
        while (given < wanted && s.filledFrames > 0) {
            const std::size_t run = std::min({wanted - given, s.filledFrames, kRingFrames - s.readFrame});
            std::copy_n(&s.ring[s.readFrame * kChannels], run * kChannels, out + given * kChannels);
            s.readFrame = (s.readFrame + run) % kRingFrames;
            s.filledFrames -= run;
            given += run;
        }
        s.played += given;
    }
    s.room.notify_all();
    // An underrun plays silence rather than stale sound.
    std::fill(out + given * kChannels, out + wanted * kChannels, std::int16_t{0});
}

}  // namespace

bool openOutput() {
    auto& s = state();
    std::lock_guard control(s.control);
    {
        std::lock_guard guard(s.lock);
        if (s.device != 0) return true;
        s.readFrame = 0;
        s.filledFrames = 0;
    }
    // The audio driver is started on its own, not through SDL_InitSubSystem, so closing
    // the output stops only what opening started.
    auto sdl = base::lockSdlSubsystems();
    if (SDL_GetCurrentAudioDriver() == nullptr && SDL_AudioInit(nullptr) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 512;
    want.callback = pull;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_AudioQuit();
        return false;
    }
    {
        std::lock_guard guard(s.lock);
        s.device = device;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void closeOutput() {
    auto& s = state();
    std::lock_guard control(s.control);
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard guard(s.lock);
        device = s.device;
        s.device = 0;
        s.filledFrames = 0;
    }
    s.room.notify_all();
    if (device != 0) {
        auto sdl = base::lockSdlSubsystems();
        SDL_CloseAudioDevice(device);  // waits for a running callback, which never takes the lock
        SDL_AudioQuit();
    }
}

bool outputOpen() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.device != 0;
}

std::uint64_t framesPlayed() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.played;
}

std::size_t write(const std::int16_t* interleaved, std::size_t frames) {
    if (frames == 0) return 0;
    deliverToTaps(interleaved, frames);

    auto& s = state();
    std::unique_lock guard(s.lock);
    if (s.device == 0) {
        // No device: keep real time by the clock, at most one buffer ahead.
        const auto now = std::chrono::steady_clock::now();
        if (s.due < now) s.due = now;
        s.due += std::chrono::microseconds(static_cast<long long>(frames) * 1000000 / kSampleRate);
        const auto wake = s.due - std::chrono::milliseconds(kBufferedMs);
        guard.unlock();
        if (wake > now) std::this_thread::sleep_until(wake);
        return frames;
    }
    std::size_t taken = 0;
    int stalledWaits = 0;
    while (taken < frames) {
        s.room.wait_for(guard, std::chrono::milliseconds(50), [&] { return s.filledFrames < kRingFrames || s.device == 0; });
        if (s.device == 0) return frames;
        if (s.filledFrames == kRingFrames) {
            // A device that stopped pulling (SDL shut down under us) must not hold the
            // producer for ever: after a quarter second the rest is dropped.
            if (++stalledWaits >= 5) return frames;
            continue;
        }
        stalledWaits = 0;
        const std::size_t writeFrame = (s.readFrame + s.filledFrames) % kRingFrames;
        const std::size_t run = std::min({frames - taken, kRingFrames - s.filledFrames, kRingFrames - writeFrame});
        std::copy_n(interleaved + taken * kChannels, run * kChannels, &s.ring[writeFrame * kChannels]);
        s.filledFrames += run;
        taken += run;
    }
    return taken;
}

}  // namespace tessaro::audio
