#include "drivers/fmr/Receiver.h"

#include "drivers/fmr/Programme.h"
#include "drivers/fmr/Tuner.h"
#include "platform/audio/Audio.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaro::fmr {
namespace {

constexpr std::size_t kBlockFrames = audio::kSampleRate / 100;  // 10 ms
constexpr auto kLinger = std::chrono::seconds(1);                 // after the last close
constexpr auto kRetryLock = std::chrono::seconds(1);

bool defaultSoundOutput() {
    const char* value = std::getenv("TESSARO_TUNER_SOUND");
    return value == nullptr || std::strcmp(value, "0") != 0;
}

struct ReceiverState {
    std::mutex lock;
    std::condition_variable wake;
    int tokens = 0;
    bool running = false;
    bool stop = false;
    bool atexitSet = false;
    std::shared_ptr<Tuner> tuner;
    std::thread thread;
    std::atomic<bool> soundOutput{defaultSoundOutput()};
    std::atomic<bool> playing{false};
};

ReceiverState& state() {
    static ReceiverState* instance = new ReceiverState;  // never destroyed; stopped at exit
    return *instance;
}

// The device-wide right to play to the sound device.
class PlayerLock {
public:
    ~PlayerLock() { release(); }
    bool held() const { return fd_ >= 0; }
    void tryTake(const std::filesystem::path& folder) {
        if (fd_ >= 0) return;
        const int fd = ::open((folder / "FMR1.audio").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        fd_ = fd;
    }
    void release() {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

void run() {
    auto& s = state();
    ProgrammeSynth synth;
    PlayerLock player;
    std::vector<std::int16_t> block(kBlockFrames * audio::kChannels);
    auto lastTry = std::chrono::steady_clock::time_point{};
    std::filesystem::path playerFolder;

    for (;;) {
        std::shared_ptr<Tuner> tuner;
        {
            std::unique_lock guard(s.lock);
            if (s.tokens == 0 && !s.stop) s.wake.wait_for(guard, kLinger, [&] { return s.tokens > 0 || s.stop; });
            if (s.stop || s.tokens == 0) break;
            tuner = s.tuner;
        }

        const auto now = std::chrono::steady_clock::now();
        if (player.held() && (!s.soundOutput.load() || playerFolder != tuner->folder())) {
            audio::closeOutput();
            player.release();
            s.playing = false;
        }
        if (!player.held() && s.soundOutput.load() && now - lastTry >= kRetryLock) {
            lastTry = now;
            player.tryTake(tuner->folder());
            if (player.held()) {
                playerFolder = tuner->folder();
                audio::openOutput();  // without a sound device write() keeps time itself
                s.playing = true;
            }
        }
        if (!player.held() && !audio::hasTapSubscribers()) {
            std::unique_lock guard(s.lock);
            s.wake.wait_for(guard, std::chrono::milliseconds(50), [&] { return s.stop; });
            continue;
        }

        const TunerRegisters regs = tuner->registers();
        const bool sounding = regs.powered && regs.volume > 0 && !seekInProgress(regs);
        if (!sounding && !audio::hasTapSubscribers()) {
            // Nothing to hear and nobody recording: the device plays silence by itself.
            std::unique_lock guard(s.lock);
            s.wake.wait_for(guard, std::chrono::milliseconds(20), [&] { return s.stop; });
            continue;
        }
        if (sounding) {
            const auto air = tuner->air();
            ReceptionState reception;
            reception.station = air->stationAt(regs.frequency);
            reception.signal = air->signalAt(regs.frequency);
            reception.volume = regs.volume;
            reception.stereo = regs.stereo != 0;
            synth.render(reception, block.data(), kBlockFrames);
        } else {
            std::fill(block.begin(), block.end(), std::int16_t{0});
        }
        audio::write(block.data(), kBlockFrames);
    }

    if (player.held()) audio::closeOutput();
    player.release();
    s.playing = false;
    std::lock_guard guard(s.lock);
    s.running = false;
}

void stopAtExit() {
    auto& s = state();
    std::thread thread;
    {
        std::lock_guard guard(s.lock);
        s.stop = true;
        thread = std::move(s.thread);
    }
    s.wake.notify_all();
    if (thread.joinable()) thread.join();
}

void release() {
    auto& s = state();
    {
        std::lock_guard guard(s.lock);
        --s.tokens;
    }
    s.wake.notify_all();
}

}  // namespace

std::shared_ptr<void> acquireReceiver(const std::shared_ptr<Tuner>& tuner) {
    auto& s = state();
    {
        std::lock_guard guard(s.lock);
        ++s.tokens;
        s.tuner = tuner;
        if (!s.running && !s.stop) {
            if (s.thread.joinable()) s.thread.join();  // a receiver that lingered out
            if (!s.atexitSet) {
                std::atexit(stopAtExit);
                s.atexitSet = true;
            }
            s.running = true;
            s.thread = std::thread(run);
        }
    }
    s.wake.notify_all();
    return std::shared_ptr<void>(static_cast<void*>(&s), [](void*) { release(); });
}

void setSoundOutputEnabled(bool enabled) { state().soundOutput = enabled; }
bool soundOutputEnabled() { return state().soundOutput.load(); }
bool playingToDevice() { return state().playing.load(); }

}  // namespace tessaro::fmr
