// The wait calls, Sleep and the tick count, all on the one clock.
#include "platform/kernel/Kernel.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/DeadlineWait.h"
#include "platform/kernel/HandleTableDetail.h"
#include "platform/kernel/Waiters.h"

#include <array>
#include <thread>

namespace {

using tessaro::kernel::detail::WaitLimit;

WaitLimit timeoutOf(DWORD ms) {
    // The default WaitLimit is Forever. Other values stay relative here; waitOn adds them to the
    // clock under the kernel lock.
    if (ms == INFINITE) return {};
    return {WaitLimit::Kind::Timeout, ms};
}

DWORD waitForHandles(DWORD count, const HANDLE* handles, BOOL waitAll, WaitLimit limit) {
    using namespace tessaro::kernel;
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These shared_ptrs hold the objects for the whole wait, so closing a handle meanwhile cannot
    // destroy what waitOn looks at.
    std::array<std::shared_ptr<KernelObject>, MAXIMUM_WAIT_OBJECTS> objects;
    if (!detail::lookupMany(handles, count, objects.data())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // Checked before any waiting, so one unsuitable handle fails the call without consuming a
    // signal of the others.
    for (DWORD i = 0; i < count; ++i) {
        if (!objects[i]->isWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    return detail::waitOn(std::span(objects.data(), count), waitAll != FALSE, limit);
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return waitForHandles(nCount, lpHandles, bWaitAll, timeoutOf(dwMilliseconds));
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return waitForHandles(1, &hHandle, FALSE, timeoutOf(dwMilliseconds));
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // An empty set is never satisfied, so only the deadline ends this wait; with INFINITE it does
    // not return.
    tessaro::kernel::detail::waitOn({}, false, timeoutOf(dwMilliseconds));
}

// Keeps the low 32 bits of the millisecond clock, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(tessaro::kernel::nowMs()); }

namespace tessaro::kernel {

DWORD waitForMultipleUntil(DWORD count, const HANDLE* handles, BOOL waitAll, std::optional<std::uint64_t> deadlineMs) {
    WaitLimit limit;
    // A deadline already past still lets a signalled object win, since waitOn tries the objects
    // before it checks the time.
    if (deadlineMs) limit = {WaitLimit::Kind::Deadline, *deadlineMs};
    return waitForHandles(count, handles, waitAll, limit);
}

}  // namespace tessaro::kernel
