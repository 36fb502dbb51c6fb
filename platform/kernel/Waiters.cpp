#include "platform/kernel/Waiters.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/ClockDetail.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <iterator>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaro::kernel::detail {
namespace {

struct WaiterList {
    KernelLock mutex;
    std::vector<Waiter*> waiters;
    std::condition_variable_any timedChanged;
    std::size_t timedCount = 0;
};

WaiterList& state();

// A fork while another thread holds the lock would leave the child's copy locked for
// ever; the fork waits for the lock instead. The child has none of the other threads,
// so none of their waits.
void holdForFork() { state().mutex.raw().lock(); }
void releaseAfterFork() { state().mutex.raw().unlock(); }
void resetInForkedChild() {
    auto& s = state();
    s.waiters.clear();
    s.timedCount = 0;
    s.mutex.raw().unlock();
}

// Never destroyed: detached threads may still wait while the process exits.
WaiterList& state() {
    static WaiterList* list = [] {
        auto* created = new WaiterList;
        ::pthread_atfork(holdForFork, releaseAfterFork, resetInForkedChild);
        return created;
    }();
    return *list;
}

// Made while the program loads, before it has threads: a fork while another thread was
// still making it would leave the child waiting for that thread forever.
[[maybe_unused]] const bool g_waitersMade = (state(), true);

bool watches(const Waiter& waiter, const KernelObject* object) {
    return std::any_of(waiter.objects.begin(), waiter.objects.end(),
                       [object](const auto& o) { return o.get() == object; });
}

std::optional<std::uint32_t> trySatisfy(std::span<const std::shared_ptr<KernelObject>> objects,
                                        bool waitAll) {
    if (objects.empty()) return std::nullopt;
    if (waitAll) {
        for (const auto& o : objects)
            if (!o->isSignalled()) return std::nullopt;
        for (const auto& o : objects) o->consumeSignal();
        return WAIT_OBJECT_0;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->isSignalled()) {
            objects[i]->consumeSignal();
            return static_cast<std::uint32_t>(WAIT_OBJECT_0 + i);
        }
    }
    return std::nullopt;
}

// Sleeping threads to wake once this thread lets go of the kernel lock. Plain storage, so
// that it still works in a thread's last moments, when its other locals are gone.
struct PendingWakes {
    std::atomic<std::uint32_t>* words[16];
    unsigned count;
};
thread_local PendingWakes t_pendingWakes{};

// With the kernel lock held. Only a waiter that went to sleep costs a system call; one
// still running or spinning sees the word change by itself. Past the few a set usually
// wakes, the rest are woken at once.
void wake(Waiter& w) {
    if (w.word->exchange(Waiter::kWoken, std::memory_order_release) != Waiter::kAsleep) return;
    PendingWakes& pending = t_pendingWakes;
    if (pending.count < std::size(pending.words))
        pending.words[pending.count++] = w.word;
    else
        futex(w.word, FUTEX_WAKE_PRIVATE, 1, nullptr);
}

// A wake that reaches a sleeping thread costs the time the machine takes to schedule it
// again (tens of microseconds on a busy or virtual machine), more than the work between
// the two sides of a hand-off such as a worker's request and its answer. A thread whose
// last wait was ended by a wake within this long spins for up to this long before it
// sleeps; a thread whose waits last longer (an idle loop, a timer) never spins, so an idle
// program costs no processor time. On a machine with more runnable threads than cores a
// spin can keep the very thread it waits for from running: a spin that fails makes the
// thread leave out the spin of its next short waits, twice as many after each failure.
constexpr auto kSpinLimit = std::chrono::microseconds(50);
constexpr unsigned kMaxSpinPause = 64;
// How long a taker of the kernel lock tries before it sleeps on it.
constexpr auto kLockSpinLimit = std::chrono::microseconds(2);

struct SpinHistory {
    bool lastWasShort = false;  // the last wait was ended by a wake within kSpinLimit
    unsigned skip = 0;          // short waits left without a spin
    unsigned pause = 0;         // the skip the next failed spin sets
};
thread_local SpinHistory t_spin;

bool spinNext() { return t_spin.lastWasShort && t_spin.skip == 0; }

void recordWait(bool spun, bool spinServed, bool shortWait) {
    SpinHistory& h = t_spin;
    if (spun && spinServed) {
        h.pause = 0;
    } else if (spun) {
        h.pause = std::min(kMaxSpinPause, h.pause * 2 + 1);
        h.skip = h.pause;
    } else if (shortWait && h.skip > 0) {
        --h.skip;
    }
    h.lastWasShort = shortWait || spinServed;
}
thread_local std::atomic<std::uint32_t> t_word{Waiter::kAwake};

bool canSpin() {
    static const bool several = std::thread::hardware_concurrency() > 1;
    return several;
}

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Without the kernel lock: returns once the word says kWoken, the steady-clock time
// `until` has passed, or the sleep ended for a reason of the system (the caller looks again
// in every case).
void park(Waiter& w, bool spin, const std::optional<std::chrono::steady_clock::time_point>& until) {
    using steady = std::chrono::steady_clock;
    const auto start = steady::now();
    if (spin) {
        auto spinEnd = start + kSpinLimit;
        if (until && *until < spinEnd) spinEnd = *until;
        for (unsigned i = 1;; ++i) {
            if (w.word->load(std::memory_order_acquire) == Waiter::kWoken) {
                recordWait(true, true, true);
                return;
            }
            cpuRelax();
            if (i % 32 == 0 && steady::now() >= spinEnd) break;
        }
    }
    std::uint32_t expected = Waiter::kAwake;
    if (w.word->compare_exchange_strong(expected, Waiter::kAsleep, std::memory_order_acquire)) {
        timespec at{};
        if (until) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until->time_since_epoch()).count();
            at.tv_sec = static_cast<time_t>(ns / 1000000000);
            at.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        while (w.word->load(std::memory_order_acquire) == Waiter::kAsleep) {
            // An absolute time on the monotonic clock, which the steady clock reads.
            const long r = until ? futex(w.word, FUTEX_WAIT_BITSET_PRIVATE, Waiter::kAsleep, &at)
                                 : futex(w.word, FUTEX_WAIT_PRIVATE, Waiter::kAsleep, nullptr);
            if (r != 0 && errno == ETIMEDOUT) break;
        }
    }
    const bool woken = w.word->load(std::memory_order_acquire) == Waiter::kWoken;
    recordWait(spin, false, woken && steady::now() - start < 2 * kSpinLimit);
}

class WaiterGuard {
public:
    explicit WaiterGuard(Waiter& w) : m_waiter(w) { addWaiter(w); }
    ~WaiterGuard() { removeWaiter(m_waiter); }
    WaiterGuard(const WaiterGuard&) = delete;
    WaiterGuard& operator=(const WaiterGuard&) = delete;

private:
    Waiter& m_waiter;
};

}  // namespace

KernelLock& kernelMutex() { return state().mutex; }

// Every hold of the lock is a few instructions, but two threads handing a turn to each
// other meet on it at once: the woken waiter takes it again just as its waker, already on
// to its next call, takes it too. Sleeping on it then costs both sides a system call and
// the sleeper a reschedule, far longer than the hold, so a taker that finds it held tries
// again for a moment first (never on one core, where the holder cannot run meanwhile).
void KernelLock::lock() {
    if (m_mutex.try_lock()) return;
    if (canSpin()) {
        const auto end = std::chrono::steady_clock::now() + kLockSpinLimit;
        for (unsigned i = 1;; ++i) {
            cpuRelax();
            if (m_mutex.try_lock()) return;
            if (i % 16 == 0 && std::chrono::steady_clock::now() >= end) break;
        }
    }
    m_mutex.lock();
}

void KernelLock::unlock() {
    m_mutex.unlock();
    PendingWakes& pending = t_pendingWakes;
    for (unsigned i = 0; i < pending.count; ++i) futex(pending.words[i], FUTEX_WAKE_PRIVATE, 1, nullptr);
    pending.count = 0;
}

void addWaiter(Waiter& waiter) {
    auto& s = state();
    s.waiters.push_back(&waiter);
    if (waiter.deadline) {
        ++s.timedCount;
        s.timedChanged.notify_all();
    }
}

void removeWaiter(Waiter& waiter) {
    auto& s = state();
    auto it = std::find(s.waiters.begin(), s.waiters.end(), &waiter);
    if (it == s.waiters.end()) return;
    *it = s.waiters.back();
    s.waiters.pop_back();
    if (waiter.deadline) {
        --s.timedCount;
        s.timedChanged.notify_all();
    }
}

void wakeWaitersOf(const KernelObject* object) {
    for (Waiter* w : state().waiters)
        if (watches(*w, object)) wake(*w);
}

void wakeAllWaiters() {
    for (Waiter* w : state().waiters) wake(*w);
}

void wakeExpiredWaiters(std::uint64_t nowMs) {
    for (Waiter* w : state().waiters)
        if (w->deadline && *w->deadline <= nowMs) wake(*w);
}

void rebaseDeadlines(std::uint64_t oldNowMs, std::uint64_t newNowMs) {
    for (Waiter* w : state().waiters) {
        if (!w->deadline) continue;
        const std::uint64_t left = *w->deadline > oldNowMs ? *w->deadline - oldNowMs : 0;
        w->deadline = newNowMs + left;
    }
}

std::size_t timedWaiterCountLocked() { return state().timedCount; }

std::condition_variable_any& timedWaitersChanged() { return state().timedChanged; }

std::uint32_t waitOn(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, WaitLimit limit) {
    std::unique_lock lock(kernelMutex());
    if (auto served = trySatisfy(objects, waitAll)) return *served;

    Waiter waiter;
    waiter.word = &t_word;
    waiter.objects = objects;
    // Read under the lock, so an advance of the virtual clock cannot fall between the
    // reading and the registration.
    if (limit.kind == WaitLimit::Kind::Timeout) waiter.deadline = nowMs() + limit.ms;
    if (limit.kind == WaitLimit::Kind::Deadline) waiter.deadline = limit.ms;
    if (waiter.deadline && nowMs() >= *waiter.deadline) return WAIT_TIMEOUT;
    WaiterGuard registered(waiter);
    for (;;) {
        // The clock mode and the deadlines only change under this lock, and every change
        // wakes us, so the kind of sleep chosen here stays right until we wake. A wake from
        // here on finds the word reset and is not lost.
        std::optional<std::chrono::steady_clock::time_point> until;
        if (waiter.deadline && !virtualClockInstalled()) until = steadyTimePointFor(*waiter.deadline);
        waiter.word->store(Waiter::kAwake, std::memory_order_relaxed);
        lock.unlock();
        park(waiter, canSpin() && spinNext() && !objects.empty(), until);
        lock.lock();
        if (auto served = trySatisfy(objects, waitAll)) return *served;
        if (waiter.deadline && nowMs() >= *waiter.deadline) return WAIT_TIMEOUT;
    }
}

long futex(std::atomic<std::uint32_t>* word, int op, std::uint32_t value, const timespec* at) {
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), op, value, at, nullptr, FUTEX_BITSET_MATCH_ANY);
}

}  // namespace tessaro::kernel::detail
