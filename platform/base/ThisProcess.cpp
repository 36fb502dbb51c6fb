#include "platform/base/ThisProcess.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace tessaro::base {
namespace {

// 0 until read; a forked child starts again from 0 (its handler runs before the child
// returns from fork, so no code of the child sees the parent's id).
std::atomic<pid_t> g_pid{0};

void forgetInChild() { g_pid.store(0, std::memory_order_relaxed); }

}  // namespace

pid_t thisProcess() {
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    // Registered before the first id is kept, so no fork can copy a kept id unnoticed.
    static const bool registered = (::pthread_atfork(nullptr, nullptr, forgetInChild), true);
    (void)registered;
    pid = ::getpid();
    g_pid.store(pid, std::memory_order_relaxed);
    return pid;
}

}  // namespace tessaro::base
