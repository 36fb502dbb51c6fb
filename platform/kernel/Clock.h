// The one clock behind every tick, sleep, timed wait and window timer. Production runs
// on the steady clock; a test installs the virtual clock and moves it forward by hand.
#pragma once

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

// RAII form for tests.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(std::uint64_t startMs = 0) { installVirtualClock(startMs); }
    ~ScopedVirtualClock() { useSteadyClock(); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

}  // namespace tessaro::kernel
