// The one clock behind every tick, sleep, timed wait and window timer. Production runs
// on the steady clock; a test installs the virtual clock and moves it forward by hand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaro::kernel {

// Milliseconds since the clock started (64 bits; GetTickCount is its low 32 bits).
std::uint64_t nowMs();

// Switches every clock user to a virtual time that only advanceVirtualClock moves.
// Waits and sleeps in progress keep waiting on virtual time from then on.
void installVirtualClock(std::uint64_t startMs = 0);
// Moves virtual time forward and wakes every wait whose deadline has passed.
void advanceVirtualClock(std::uint64_t ms);
// Back to the steady clock (time continues from the current virtual reading).
void useSteadyClock();
bool virtualClockInstalled();

// For tests that advance the clock from another thread: how many threads are now blocked
// in a timed wait or sleep, and a real-time wait (up to realTimeoutMs) until at least
// `count` of them are, so that an advance is sure to find the wait it is meant for.
std::size_t timedWaiterCount();
bool waitForTimedWaiters(std::size_t count, std::uint32_t realTimeoutMs = 10000);

// RAII form for tests.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(std::uint64_t startMs = 0) { installVirtualClock(startMs); }
    ~ScopedVirtualClock() { useSteadyClock(); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

}  // namespace tessaro::kernel
