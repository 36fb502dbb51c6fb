// Key auto-repeat on the kernel's clock: a held key repeats its key-down after 500 ms and
// then every 100 ms, as the phone's keypad does.
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"

#include <mutex>
#include <thread>

namespace tessaro::shell {
namespace {

// Guards g_repeatVk and g_repeatDue, which the key handlers write and the repeat thread reads. A
// g_repeatVk of 0 means no key is held.
std::mutex g_repeatMutex;
int g_repeatVk = 0;
std::uint64_t g_repeatDue = 0;
HANDLE g_repeatWake = nullptr;

void repeatLoop() {
    for (;;) {
        DWORD timeout = INFINITE;
        int vk = 0;
        {
            std::lock_guard g(g_repeatMutex);
            if (g_repeatVk) {
                std::uint64_t now = tessaro::kernel::nowMs();
                if (now >= g_repeatDue) {
                    vk = g_repeatVk;
                    // The next repeat counts from now, not from the missed due time, so a late
                    // wake-up causes no burst: due at 1500 but seen at 1503, the next is due at
                    // 1603.
                    g_repeatDue = now + 100;
                }
                timeout = static_cast<DWORD>(g_repeatDue > now ? g_repeatDue - now : 0);
                if (vk) timeout = 100;
            }
        }
        // Called after the mutex is released, so key handling may itself reach startRepeat or
        // stopRepeat without deadlock.
        if (vk) keyDown(vk, true);
        else WaitForSingleObject(g_repeatWake, timeout);
    }
}

}  // namespace

void startRepeat(int vk) {
    static std::once_flag once;
    std::call_once(once, [] {
        g_repeatWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        std::thread(repeatLoop).detach();
    });
    {
        std::lock_guard g(g_repeatMutex);
        g_repeatVk = vk;
        g_repeatDue = tessaro::kernel::nowMs() + 500;
    }
    SetEvent(g_repeatWake);
}

void stopRepeat(int vk) {
    std::lock_guard g(g_repeatMutex);
    // Releasing an earlier key leaves a newer key's repeat running.
    if (g_repeatVk == vk) g_repeatVk = 0;
}

}  // namespace tessaro::shell
