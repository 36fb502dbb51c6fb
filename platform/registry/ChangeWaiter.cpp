#include "platform/registry/ChangeWaiter.h"

#include "platform/registry/WakeTree.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

constexpr const char kFilePrefix[] = "registry.db";
constexpr const char kLogName[] = "registry.db-wal";

}  // namespace

// Non-blocking mode matters for inotify: the drain loop reads until nothing is left, and would
// otherwise hang there.
ChangeWaiter::ChangeWaiter()
    : inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ChangeWaiter::~ChangeWaiter() {
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    if (eventFd_ >= 0) ::close(eventFd_);
}

bool ChangeWaiter::canWaitOnWords() {
    // No words at all: a kernel that has the call refuses them, one without it does not know it.
    static const bool available = ::syscall(SYS_futex_waitv, nullptr, 0, 0, nullptr, CLOCK_MONOTONIC) < 0 && errno != ENOSYS;
    return available;
}

void ChangeWaiter::watchFolder(const std::filesystem::path& folder) {
    if (inotifyFd_ < 0) return;  // the fallback poll still finds changes
    if (watch_ >= 0) ::inotify_rm_watch(inotifyFd_, watch_);
    watch_ = ::inotify_add_watch(inotifyFd_, folder.c_str(), IN_ATTRIB | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
}

void ChangeWaiter::watchSlot(WakeTree* tree, int slot) {
    tree_ = tree && slot >= 0 ? tree : nullptr;
    slot_ = tree_ ? slot : -1;
    if (!tree_) return;
    slotSeen_ = tree_->word(slot_).load(std::memory_order_seq_cst);
    slotFresh_ = true;
}

void ChangeWaiter::poke() {
    // Both: the thread sleeps on one or the other, and may be moving between them.
    pokeWord_.fetch_add(1, std::memory_order_seq_cst);
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&pokeWord_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    const std::uint64_t one = 1;
    if (eventFd_ < 0) return;
    [[maybe_unused]] const auto written = ::write(eventFd_, &one, sizeof one);  // full counter: already poked
}

ChangeWaiter::Wake ChangeWaiter::wait(int timeoutMs) {
    // Events of the device folder's other files are drained and the sleep goes on until
    // the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Wake::Timeout;
        const int ms = static_cast<int>(left.count());
        const Wake wake = tree_ ? waitOnSlot(ms) : waitOnce(ms);
        if (wake != Wake::Timeout) return wake;
    }
}

void ChangeWaiter::drainFolder(bool& changed, bool& committed) {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(inotifyFd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strncmp(event->name, kFilePrefix, sizeof kFilePrefix - 1) == 0) {
                if ((event->mask & IN_ATTRIB) && std::strcmp(event->name, kLogName) == 0)
                    committed = true;
                else
                    changed = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool ChangeWaiter::drainPokes() {
    std::uint64_t count;
    return eventFd_ >= 0 && ::read(eventFd_, &count, sizeof count) == sizeof count;
}

ChangeWaiter::Wake ChangeWaiter::waitOnce(int timeoutMs) {
    pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready <= 0) return Wake::Timeout;  // EINTR included: the caller's loop goes on

    bool changed = false, committed = false;
    if (fds[0].revents & POLLIN) drainFolder(changed, committed);
    const bool poked = (fds[1].revents & POLLIN) && drainPokes();
    if (committed) return Wake::Committed;
    if (changed) return Wake::FileChanged;
    return poked ? Wake::Poked : Wake::Timeout;
}

ChangeWaiter::Wake ChangeWaiter::waitOnSlot(int timeoutMs) {
    if (slotFresh_) {
        slotFresh_ = false;
        return Wake::Committed;
    }
    std::atomic<std::uint32_t>& word = tree_->word(slot_);
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
    }
    futex_waitv words[2] = {
        {slotSeen_, reinterpret_cast<std::uintptr_t>(&word), FUTEX_32, 0},  // shared with the writers
        {pokeSeen_, reinterpret_cast<std::uintptr_t>(&pokeWord_), FUTEX_32 | FUTEX_PRIVATE_FLAG, 0},
    };
    tree_->idle(slot_);
    // Whatever ended the wait (a wake, a word already moved on, the timeout, a signal),
    // the words and the folder say what happened.
    ::syscall(SYS_futex_waitv, words, 2, 0, &until, CLOCK_MONOTONIC);
    const std::uint32_t slotNow = word.load(std::memory_order_seq_cst);
    const bool woken = slotNow != slotSeen_;
    slotSeen_ = slotNow;
    // The children first: every microsecond spent here is one they wait longer.
    if (woken) tree_->relay(slot_);
    tree_->busy(slot_);
    const std::uint32_t pokeNow = pokeWord_.load(std::memory_order_seq_cst);
    const bool poked = pokeNow != pokeSeen_;
    pokeSeen_ = pokeNow;
    // A commit's mark found here, without a wake of the slot, is one whose relay did not
    // pass it on (stopped, or gone), or a writer's without the tree.
    bool changed = false, marked = false;
    drainFolder(changed, marked);
    drainPokes();
    if (woken || marked) return Wake::Committed;
    if (changed) return Wake::FileChanged;
    return poked ? Wake::Poked : Wake::Timeout;
}

}  // namespace tessaro::registry
