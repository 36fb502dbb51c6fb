#include "drivers/fmr/Receiver.h"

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
constexpr unsigned kChoiceCheckBlocks = 50;  // every half second of sound
// Silent this long (off, muted, seeking) with nobody recording: the sound device is let go
// until there is something to hear again, and the tuner is looked at less often.
constexpr auto kSilenceBeforeRest = std::chrono::seconds(1);
constexpr auto kRestPoll = std::chrono::milliseconds(100);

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
    unsigned blocks = 0;
    PlayerLock player;
    std::vector<std::int16_t> block(kBlockFrames * audio::kChannels);
    auto lastTry = std::chrono::steady_clock::time_point{};
    std::filesystem::path playerFolder;
    // The sound device of the held player is open; when it was last fed sound.
    bool outputOpen = false;
    auto lastSound = std::chrono::steady_clock::now();

    std::shared_ptr<Tuner> tuner;
    for (;;) {
        {
            std::unique_lock guard(s.lock);
            if (s.tokens == 0 && !s.stop) s.wake.wait_for(guard, kLinger, [&] { return s.tokens > 0 || s.stop; });
            if (s.stop || s.tokens == 0) break;
            tuner = s.tuner;
        }

        const auto now = std::chrono::steady_clock::now();
        if (player.held() && (!s.soundOutput.load() || playerFolder != tuner->folder())) {
            if (outputOpen) audio::closeOutput();
            outputOpen = false;
            player.release();
            s.playing = false;
        }
        if (!player.held() && s.soundOutput.load() && now - lastTry >= kRetryLock) {
            lastTry = now;
            player.tryTake(tuner->folder());
            if (player.held()) {
                playerFolder = tuner->folder();
                audio::openOutput();  // without a sound device write() keeps time itself
                outputOpen = true;
                lastSound = now;
                s.playing = true;
            }
        }
        // The choice of back-end can change while the receiver runs (`tuner use`).
        if (++blocks % kChoiceCheckBlocks == 0) {
            std::string ignored;
            tuner->refreshBackend(&ignored);
        }
        const auto backend = tuner->backend();
        const TunerRegisters regs = tuner->registers();
        const bool sounding = regs.powered && regs.volume > 0 && !seekInProgress(regs);
        const bool taps = audio::hasTapSubscribers();
        // A live back-end keeps receiving while powered: its RDS and signal come from it.
        const bool receiving = backend->live() && regs.powered;
        if (backend->live() && !regs.powered) backend->idle();
        if (!receiving && !player.held() && !taps) {
            std::unique_lock guard(s.lock);
            s.wake.wait_for(guard, std::chrono::milliseconds(50), [&] { return s.stop; });
            continue;
        }
        if (!receiving && !sounding && !taps) {
            // Nothing to hear and nobody recording: the device plays silence by itself,
            // and after a while of it the device is closed until the radio sounds again.
            const bool resting = now - lastSound >= kSilenceBeforeRest;
            if (resting && outputOpen) {
                audio::closeOutput();
                outputOpen = false;
            }
            std::unique_lock guard(s.lock);
            s.wake.wait_for(guard, resting ? kRestPoll : std::chrono::milliseconds(20), [&] { return s.stop; });
            continue;
        }
        lastSound = now;
        if (player.held() && !outputOpen) {
            audio::openOutput();
            outputOpen = true;
        }
        backend->render(regs, sounding, block.data(), kBlockFrames);
        if (!sounding) std::fill(block.begin(), block.end(), std::int16_t{0});
        // Receiving with nobody to hear it: the back-end paced the block itself.
        if (!player.held() && !taps) continue;
        audio::write(block.data(), kBlockFrames);
    }

    // The last open closed: a live back-end lets go of its device until the next one.
    if (tuner) tuner->backend()->idle();
    if (player.held() && outputOpen) audio::closeOutput();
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

void stopReceiverBeforeLibrariesEnd() {
    // Exit handlers run in the reverse order of their registration, static objects' ends
    // included; stopping twice is harmless.
    std::atexit(stopAtExit);
}

void setSoundOutputEnabled(bool enabled) { state().soundOutput = enabled; }
bool soundOutputEnabled() { return state().soundOutput.load(); }
bool playingToDevice() { return state().playing.load(); }

}  // namespace tessaro::fmr
