// Inside the kernel: the one lock that guards every waitable state, and the threads
// blocked on it. Each blocked thread owns a Waiter with its own wake word, so a state
// change wakes only the threads that can be satisfied by it, and a wake costs a system
// call only when its thread has gone to sleep.
#pragma once

#include "platform/kernel/KernelObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

struct timespec;

namespace tessaro::kernel::detail {

// The futex system call on a word (shared between programs when the op is not _PRIVATE);
// `at` is an absolute deadline for the bitset wait, else null.
long futex(std::atomic<std::uint32_t>* word, int op, std::uint32_t value, const timespec* at = nullptr);

// The kernel lock. Wakes of sleeping threads decided under it are made just after it is
// let go, so that a woken thread does not run into the lock its waker still holds.
class KernelLock {
public:
    void lock();
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock();
    // For the fork handlers only: no wake is pending across a fork.
    std::mutex& raw() { return m_mutex; }

private:
    std::mutex m_mutex;
};

KernelLock& kernelMutex();

struct Waiter {
    // kAwake while its thread runs or spins, kAsleep once it sleeps on the word, kWoken
    // when a change asks it to look again. Written to kWoken only with the kernel lock
    // held, while the Waiter is on the list. The word is the thread's, not the Waiter's,
    // so the one system call made after the lock is let go can reach no other memory than
    // a later wait of the same thread, which looks again.
    static constexpr std::uint32_t kAwake = 0;
    static constexpr std::uint32_t kWoken = 1;
    static constexpr std::uint32_t kAsleep = 2;
    std::atomic<std::uint32_t>* word;  // the waiting thread's own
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
std::condition_variable_any& timedWaitersChanged();

// How long a wait may last: forever, a time from when the wait starts, or until a reading
// of the clock.
struct WaitLimit {
    enum class Kind { Forever, Timeout, Deadline } kind = Kind::Forever;
    std::uint64_t ms = 0;
};

// The wait every kernel call goes through. Returns WAIT_OBJECT_0 + i or WAIT_TIMEOUT.
std::uint32_t waitOn(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, WaitLimit limit);

}  // namespace tessaro::kernel::detail
