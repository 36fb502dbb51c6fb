// The hand-off from the tuner's sound thread (one producer) to the recording's worker (one
// consumer): a fixed ring of stereo frames that never blocks either side. A block that
// does not fit whole is dropped and counted, so the producer never waits for the encoder
// or the disk.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro::arecorder {

class TapQueue {
public:
    explicit TapQueue(std::size_t capacityFrames);
    TapQueue(const TapQueue&) = delete;
    TapQueue& operator=(const TapQueue&) = delete;

    // Producer side. False when the block was dropped.
    bool push(const std::int16_t* interleaved, std::size_t frames);
    // Consumer side: up to maxFrames frames into out; the number taken.
    std::size_t pop(std::int16_t* out, std::size_t maxFrames);

    std::size_t queuedFrames() const;
    std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t kChannels = 2;
    std::vector<std::int16_t> ring_;
    const std::size_t capacity_;
    // Frames ever written and read; the difference is what the ring holds.
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tessaro::arecorder
