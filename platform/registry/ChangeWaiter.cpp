#include "platform/registry/ChangeWaiter.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

constexpr const char kFilePrefix[] = "registry.db";
constexpr const char kLogName[] = "registry.db-wal";

}  // namespace

ChangeWaiter::ChangeWaiter()
    : inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ChangeWaiter::~ChangeWaiter() {
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    if (eventFd_ >= 0) ::close(eventFd_);
}

void ChangeWaiter::watchFolder(const std::filesystem::path& folder) {
    if (inotifyFd_ < 0) return;  // the fallback poll still finds changes
    if (watch_ >= 0) ::inotify_rm_watch(inotifyFd_, watch_);
    watch_ = ::inotify_add_watch(inotifyFd_, folder.c_str(), IN_ATTRIB | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
}

void ChangeWaiter::poke() {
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
        const Wake wake = waitOnce(static_cast<int>(left.count()));
        if (wake != Wake::Timeout) return wake;
    }
}

ChangeWaiter::Wake ChangeWaiter::waitOnce(int timeoutMs) {
    pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready <= 0) return Wake::Timeout;  // EINTR included: the caller's loop goes on

    bool changed = false, committed = false;
    if (fds[0].revents & POLLIN) {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(inotifyFd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strncmp(event->name, kFilePrefix, sizeof kFilePrefix - 1) == 0) {
                    changed = true;
                    if ((event->mask & IN_ATTRIB) && std::strcmp(event->name, kLogName) == 0) committed = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    bool poked = false;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        poked = ::read(eventFd_, &count, sizeof count) == sizeof count;
    }
    if (committed) return Wake::Committed;
    if (changed) return Wake::FileChanged;
    return poked ? Wake::Poked : Wake::Timeout;
}

}  // namespace tessaro::registry
