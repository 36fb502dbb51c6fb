#include "platform/kernel/Clock.h"

#include "platform/kernel/ClockDetail.h"
#include "platform/kernel/Waiters.h"

#include <atomic>
#include <chrono>

namespace tessaro::kernel {
namespace {

using steady = std::chrono::steady_clock;

// Readers go without the lock (GetTickCount must be cheap); writers hold the kernel lock
// so that a waiter never sees the mode change between its check and its sleep.
std::atomic<bool> g_virtual{false};
std::atomic<std::uint64_t> g_virtualNow{0};
// Steady time in ms is the host's monotonic reading (the same in every process of the
// phone, like a tick count since boot) plus this offset.
std::atomic<std::int64_t> g_steadyOffset{0};

std::int64_t rawSteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch()).count();
}

}  // namespace

std::uint64_t nowMs() {
    if (g_virtual.load(std::memory_order_acquire)) return g_virtualNow.load(std::memory_order_acquire);
    return static_cast<std::uint64_t>(rawSteadyMs() + g_steadyOffset.load(std::memory_order_relaxed));
}

void installVirtualClock(std::uint64_t startMs) {
    std::lock_guard lock(detail::kernelMutex());
    const std::uint64_t oldNow = nowMs();
    g_virtualNow.store(startMs, std::memory_order_release);
    g_virtual.store(true, std::memory_order_release);
    detail::rebaseDeadlines(oldNow, startMs);
    detail::wakeAllWaiters();
}

void advanceVirtualClock(std::uint64_t ms) {
    std::lock_guard lock(detail::kernelMutex());
    if (!g_virtual.load(std::memory_order_acquire)) return;
    const std::uint64_t now = g_virtualNow.load(std::memory_order_relaxed) + ms;
    g_virtualNow.store(now, std::memory_order_release);
    detail::wakeExpiredWaiters(now);
}

void useSteadyClock() {
    std::lock_guard lock(detail::kernelMutex());
    if (!g_virtual.load(std::memory_order_acquire)) return;
    const std::uint64_t now = g_virtualNow.load(std::memory_order_relaxed);
    g_steadyOffset.store(static_cast<std::int64_t>(now) - rawSteadyMs(), std::memory_order_relaxed);
    g_virtual.store(false, std::memory_order_release);
    detail::wakeAllWaiters();
}

bool virtualClockInstalled() { return g_virtual.load(std::memory_order_acquire); }

std::size_t timedWaiterCount() {
    std::lock_guard lock(detail::kernelMutex());
    return detail::timedWaiterCountLocked();
}

bool waitForTimedWaiters(std::size_t count, std::uint32_t realTimeoutMs) {
    std::unique_lock lock(detail::kernelMutex());
    return detail::timedWaitersChanged().wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] {
        return detail::timedWaiterCountLocked() >= count;
    });
}

namespace detail {

steady::time_point steadyTimePointFor(std::uint64_t deadlineMs) {
    const std::int64_t raw = static_cast<std::int64_t>(deadlineMs) - g_steadyOffset.load(std::memory_order_relaxed);
    return steady::time_point(std::chrono::milliseconds(raw));
}

}  // namespace detail
}  // namespace tessaro::kernel
