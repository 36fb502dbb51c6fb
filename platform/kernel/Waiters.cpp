#include "platform/kernel/Waiters.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/ClockDetail.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <pthread.h>
#include <vector>

namespace tessaro::kernel::detail {
namespace {

struct WaiterList {
    std::mutex mutex;
    std::vector<Waiter*> waiters;
    std::condition_variable timedChanged;
    std::size_t timedCount = 0;
};

WaiterList& state();

// A fork while another thread holds the lock would leave the child's copy locked for
// ever; the fork waits for the lock instead. The child has none of the other threads,
// so none of their waits.
void holdForFork() { state().mutex.lock(); }
void releaseAfterFork() { state().mutex.unlock(); }
void resetInForkedChild() {
    auto& s = state();
    s.waiters.clear();
    s.timedCount = 0;
    s.mutex.unlock();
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

std::mutex& kernelMutex() { return state().mutex; }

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
        if (watches(*w, object)) w->wake.notify_one();
}

void wakeAllWaiters() {
    for (Waiter* w : state().waiters) w->wake.notify_one();
}

void wakeExpiredWaiters(std::uint64_t nowMs) {
    for (Waiter* w : state().waiters)
        if (w->deadline && *w->deadline <= nowMs) w->wake.notify_one();
}

void rebaseDeadlines(std::uint64_t oldNowMs, std::uint64_t newNowMs) {
    for (Waiter* w : state().waiters) {
        if (!w->deadline) continue;
        const std::uint64_t left = *w->deadline > oldNowMs ? *w->deadline - oldNowMs : 0;
        w->deadline = newNowMs + left;
    }
}

std::size_t timedWaiterCountLocked() { return state().timedCount; }

std::condition_variable& timedWaitersChanged() { return state().timedChanged; }

std::uint32_t waitOn(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, WaitLimit limit) {
    std::unique_lock lock(kernelMutex());
    if (auto served = trySatisfy(objects, waitAll)) return *served;

    Waiter waiter;
    waiter.objects = objects;
    // Read under the lock, so an advance of the virtual clock cannot fall between the
    // reading and the registration.
    if (limit.kind == WaitLimit::Kind::Timeout) waiter.deadline = nowMs() + limit.ms;
    if (limit.kind == WaitLimit::Kind::Deadline) waiter.deadline = limit.ms;
    if (waiter.deadline && nowMs() >= *waiter.deadline) return WAIT_TIMEOUT;
    WaiterGuard registered(waiter);
    for (;;) {
        // The clock mode only changes under this lock, and every change wakes us, so the
        // kind of sleep chosen here stays right until we wake.
        if (!waiter.deadline || virtualClockInstalled())
            waiter.wake.wait(lock);
        else
            waiter.wake.wait_until(lock, steadyTimePointFor(*waiter.deadline));
        if (auto served = trySatisfy(objects, waitAll)) return *served;
        if (waiter.deadline && nowMs() >= *waiter.deadline) return WAIT_TIMEOUT;
    }
}

}  // namespace tessaro::kernel::detail
