// Mutexes. Ownership (thread and count) lives in the object; a named mutex also holds an
// flock on run/mutex-<name in hex> of the device folder while a thread of this program
// owns it, which is what other programs wait for. The kernel learns of no release in
// another program, so while a wait for a named mutex is unsatisfied one poller thread
// wakes the waiters every few milliseconds; it sleeps when nobody waits.
#include "platform/kernel/Mutex.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Text.h"
#include "platform/kernel/Waiters.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaro::kernel {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

class Poller {
public:
    // Called under the kernel lock: a wait for another program's mutex goes on.
    void want() {
        std::lock_guard g(m_mutex);
        m_wanted = true;
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_changed.notify_one();
    }

private:
    void run() {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_wanted; });
                m_wanted = false;
            }
            std::this_thread::sleep_for(kPollInterval);
            notifyWaiters();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_wanted = false;
    bool m_started = false;
};

// Never destroyed: the detached poller may run while the process exits. A forked child
// has no poller thread and gets a fresh poller (the parent's may have been locked by a
// thread the child does not have); its first wait starts the thread.
std::atomic<Poller*> g_poller{nullptr};

Poller& poller() {
    static const bool registered = [] {
        g_poller = new Poller;
        ::pthread_atfork(nullptr, nullptr, [] { g_poller = new Poller; });
        return true;
    }();
    (void)registered;
    return *g_poller.load();
}

// Made while the program loads, before it has threads: a fork while another thread was
// still making it would leave the child waiting for that thread forever.
[[maybe_unused]] const bool g_pollerMade = (poller(), true);

class MutexObject : public KernelObject {
public:
    explicit MutexObject(int fd) : m_fd(fd) {}
    ~MutexObject() override {
        if (m_fd >= 0) ::close(m_fd);  // also gives up the flock
    }

    bool isWaitable() const override { return true; }

    // Under the kernel lock, on the waiting thread.
    bool isSignalled() const override {
        const auto self = std::this_thread::get_id();
        if (m_count > 0) return m_owner == self;
        if (m_fd < 0 || m_fileHeld) return true;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_fileHeld = true;
            return true;
        }
        poller().want();
        return false;
    }
    void consumeSignal() override {
        m_owner = std::this_thread::get_id();
        ++m_count;
    }

    // With the kernel lock held.
    bool release() {
        if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
        if (--m_count > 0) return true;
        m_owner = {};
        if (m_fd >= 0 && m_fileHeld) {
            ::flock(m_fd, LOCK_UN);
            m_fileHeld = false;
        }
        detail::wakeWaitersOf(this);
        return true;
    }

private:
    const int m_fd;
    mutable bool m_fileHeld = false;
    std::thread::id m_owner{};
    unsigned m_count = 0;
};

// Guarded by the kernel lock.
std::map<std::wstring, std::weak_ptr<MutexObject>>& namedMutexes() {
    static auto* names = new std::map<std::wstring, std::weak_ptr<MutexObject>>;
    return *names;
}

// The lock file of a name: its UTF-8 bytes in hexadecimal, so any name is a file name; a
// name too long for that is known by a 64-bit hash of it instead.
int openLockFile(const std::wstring& name) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string bytes = text::toUtf8(name);
    if (bytes.size() > 100) {
        std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
        for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3u;
        bytes = "#";
        for (int i = 0; i < 8; ++i) bytes += static_cast<char>((hash >> (8 * i)) & 0xFF);
    }
    std::string file = "mutex-";
    for (unsigned char c : bytes) {
        file += kDigits[c >> 4];
        file += kDigits[c & 15];
    }
    const auto path = device::folder() / "run" / file;
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace
}  // namespace tessaro::kernel

using tessaro::kernel::MutexObject;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    using namespace tessaro::kernel;
    std::shared_ptr<MutexObject> mutex;
    bool existed = false;
    if (lpName && *lpName) {
        if (std::wcslen(lpName) > MAX_PATH) {
            SetLastError(ERROR_INVALID_NAME);
            return nullptr;
        }
        std::lock_guard lock(detail::kernelMutex());
        auto& names = namedMutexes();
        auto& slot = names[lpName];
        mutex = slot.lock();
        existed = mutex != nullptr;
        if (!mutex) {
            const int fd = openLockFile(lpName);
            if (fd < 0) {
                names.erase(lpName);
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            mutex = std::make_shared<MutexObject>(fd);
            slot = mutex;
        }
        for (auto it = names.begin(); it != names.end();)
            it = it->second.expired() ? names.erase(it) : std::next(it);
    } else {
        mutex = std::make_shared<MutexObject>(-1);
    }
    HANDLE handle = registerObject(mutex);
    if (bInitialOwner && !existed) WaitForSingleObject(handle, INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE hMutex) {
    using namespace tessaro::kernel;
    auto mutex = lookup<MutexObject>(hMutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(detail::kernelMutex());
    if (mutex->release()) return TRUE;
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
}
