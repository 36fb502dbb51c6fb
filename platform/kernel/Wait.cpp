// The wait calls, Sleep and the tick count, all on the one clock.
#include "platform/kernel/Kernel.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/HandleTableDetail.h"
#include "platform/kernel/Waiters.h"

#include <array>
#include <optional>
#include <thread>

namespace {

std::optional<std::uint64_t> timeoutOf(DWORD ms) {
    if (ms == INFINITE) return std::nullopt;
    return ms;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    using namespace tessaro::kernel;
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::array<std::shared_ptr<KernelObject>, MAXIMUM_WAIT_OBJECTS> objects;
    if (!detail::lookupMany(lpHandles, nCount, objects.data())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    for (DWORD i = 0; i < nCount; ++i) {
        if (!objects[i]->isWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    return detail::waitOn(std::span(objects.data(), nCount), bWaitAll != FALSE, timeoutOf(dwMilliseconds));
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    tessaro::kernel::detail::waitOn({}, false, timeoutOf(dwMilliseconds));
}

DWORD GetTickCount() { return static_cast<DWORD>(tessaro::kernel::nowMs()); }
