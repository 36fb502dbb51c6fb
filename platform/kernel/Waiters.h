// Inside the kernel: the one lock that guards every waitable state, and the threads
// blocked on it. Each blocked thread owns a Waiter with its own condition variable, so a
// state change wakes only the threads that can be satisfied by it.
#pragma once

#include "platform/kernel/KernelObject.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tessaro::kernel::detail {

std::mutex& kernelMutex();

struct Waiter {
    std::condition_variable wake;
    std::span<const std::shared_ptr<KernelObject>> objects;  // empty for a sleep
    std::optional<std::uint64_t> deadline;                    // clock ms; none = forever
};

// All of these are called with kernelMutex() held.
void addWaiter(Waiter& waiter);
void removeWaiter(Waiter& waiter);
void wakeWaitersOf(const KernelObject* object);
void wakeAllWaiters();
void wakeExpiredWaiters(std::uint64_t nowMs);
// Keeps the time left of every timed wait when the clock jumps from oldNow to newNow.
void rebaseDeadlines(std::uint64_t oldNowMs, std::uint64_t newNowMs);
std::size_t timedWaiterCountLocked();
std::condition_variable& timedWaitersChanged();

// How long a wait may last: forever, a time from when the wait starts, or until a reading
// of the clock.
struct WaitLimit {
    enum class Kind { Forever, Timeout, Deadline } kind = Kind::Forever;
    std::uint64_t ms = 0;
};

// The wait every kernel call goes through. Returns WAIT_OBJECT_0 + i or WAIT_TIMEOUT.
std::uint32_t waitOn(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, WaitLimit limit);

}  // namespace tessaro::kernel::detail
