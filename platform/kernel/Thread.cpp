// Threads: each runs on a std::thread of its own, detached; its handle is waitable and
// becomes signalled when the thread function returns.
#include "platform/kernel/Kernel.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Waiters.h"

#include <atomic>
#include <condition_variable>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace tessaro::kernel {
namespace {

// Ids start at 1 because a t_threadId of 0 means that the thread has no id yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

class ThreadObject final : public KernelObject {
public:
    explicit ThreadObject(bool suspended) : m_suspendCount(suspended ? 1 : 0) {}

    bool isWaitable() const override { return true; }
    bool isSignalled() const override { return m_exited; }

    // All with the kernel lock held.
    void finish(DWORD code) {
        m_exitCode = code;
        m_exited = true;
        detail::wakeWaitersOf(this);
    }
    DWORD exitCode() const { return m_exited ? m_exitCode : STILL_ACTIVE; }
    DWORD resume() {
        const DWORD previous = m_suspendCount;
        if (m_suspendCount > 0 && --m_suspendCount == 0) m_resumed.notify_all();
        return previous;
    }
    void waitUntilResumed(std::unique_lock<detail::KernelLock>& lock) {
        m_resumed.wait(lock, [this] { return m_suspendCount == 0; });
    }

private:
    bool m_exited = false;
    DWORD m_exitCode = 0;
    DWORD m_suspendCount;
    std::condition_variable_any m_resumed;
};

void runThread(const std::shared_ptr<ThreadObject>& self, DWORD id, LPTHREAD_START_ROUTINE start, LPVOID param) {
    t_threadId = id;
    {
        // The lock is held only for this wait. It must be free while start runs, since the thread
        // function may make kernel calls that take it.
        std::unique_lock lock(detail::kernelMutex());
        self->waitUntilResumed(lock);
    }
    DWORD code = 0;
    try {
        code = start(param);
    } catch (...) {
        // Nothing may unwind out of a thread function; the thread ends as failed.
        OutputDebugStringW(L"kernel: a thread function ended with an exception\r\n");
        code = static_cast<DWORD>(-1);
    }
    std::lock_guard lock(detail::kernelMutex());
    self->finish(code);
}

}  // namespace
}  // namespace tessaro::kernel

using tessaro::kernel::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
    using namespace tessaro::kernel;
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>((dwCreationFlags & CREATE_SUSPENDED) != 0);
    // Taken here, not in the new thread, so the caller gets the id even while the thread is
    // suspended.
    const DWORD id = g_nextThreadId.fetch_add(1);
    HANDLE handle = registerObject(object);
    try {
        // The lambda's own shared_ptr keeps the object alive until runThread returns, even if the
        // handle is closed earlier.
        std::thread([object, id, lpStartAddress, lpParameter] {
            runThread(object, id, lpStartAddress, lpParameter);
        }).detach();
    } catch (const std::system_error&) {
        // No thread will run to finish this object, so its handle is withdrawn. The error is set
        // after CloseHandle so that the close cannot overwrite it.
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = id;
    return handle;
}

DWORD ResumeThread(HANDLE hThread) {
    auto thread = tessaro::kernel::lookup<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
    return thread->resume();
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto thread = tessaro::kernel::lookup<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
    *lpExitCode = thread->exitCode();
    return TRUE;
}

DWORD GetCurrentThreadId() {
    using namespace tessaro::kernel;
    // Threads not made by CreateThread, such as the main one, draw an id from the same counter
    // when they first ask.
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
