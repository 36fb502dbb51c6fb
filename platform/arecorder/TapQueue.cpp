/*
 * Two counters that only grow describe the ring: push() advances written_, pop() advances read_,
 * and a position is the counter modulo the capacity. Each side stores only its own counter, which
 * is why no lock is needed, and why a second producer or consumer would break it.
 */
#include "platform/arecorder/TapQueue.h"

#include <algorithm>

namespace tessaro::arecorder {

TapQueue::TapQueue(std::size_t capacityFrames) : ring_(capacityFrames * kChannels), capacity_(capacityFrames) {}

bool TapQueue::push(const std::int16_t* interleaved, std::size_t frames) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    // The consumer can only add room after read_ was loaded, so a block that passes here still
    // fits.
    if (frames > capacity_ - static_cast<std::size_t>(written - read)) {
        dropped_.fetch_add(frames, std::memory_order_relaxed);
        return false;
    }
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t at = static_cast<std::size_t>((written + done) % capacity_);
        // Stops at the end of the ring. With capacity 44100 and written at 44000, 300 frames go in
        // as 100 at the end and 200 from the start.
        const std::size_t run = std::min(frames - done, capacity_ - at);
        std::copy_n(interleaved + done * kChannels, run * kChannels, ring_.begin() + static_cast<std::ptrdiff_t>(at * kChannels));
        done += run;
    }
    written_.store(written + frames, std::memory_order_release);
    return true;
}

std::size_t TapQueue::pop(std::int16_t* out, std::size_t maxFrames) {
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::size_t frames = std::min(maxFrames, static_cast<std::size_t>(written - read));
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t at = static_cast<std::size_t>((read + done) % capacity_);
        const std::size_t run = std::min(frames - done, capacity_ - at);
        std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(at * kChannels), run * kChannels, out + done * kChannels);
        done += run;
    }
    // Released after the copy, so the producer cannot overwrite frames still being read.
    read_.store(read + frames, std::memory_order_release);
    return frames;
}

std::size_t TapQueue::queuedFrames() const {
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

}  // namespace tessaro::arecorder
