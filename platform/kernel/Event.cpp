// Events: automatic or manual reset, optionally named. A name is shared inside the
// process while any handle to its event stays open.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Waiters.h"

#include <cwchar>
#include <map>
#include <string>

namespace tessaro::kernel {
namespace {

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    bool isWaitable() const override { return true; }
    bool isSignalled() const override { return m_signalled; }
    void consumeSignal() override {
        if (!m_manualReset) m_signalled = false;
    }

    // With the kernel lock held.
    void set() {
        m_signalled = true;
        detail::wakeWaitersOf(this);
    }
    void reset() { m_signalled = false; }

private:
    const bool m_manualReset;
    bool m_signalled;
};

// Guarded by the kernel lock.
std::map<std::wstring, std::weak_ptr<EventObject>>& namedEvents() {
    static auto* names = new std::map<std::wstring, std::weak_ptr<EventObject>>;
    return *names;
}

std::shared_ptr<EventObject> eventFor(HANDLE handle) {
    auto event = lookup<EventObject>(handle);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace
}  // namespace tessaro::kernel

using tessaro::kernel::EventObject;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    using namespace tessaro::kernel;
    std::shared_ptr<EventObject> event;
    bool existed = false;
    if (lpName && *lpName) {
        if (std::wcslen(lpName) > MAX_PATH) {
            SetLastError(ERROR_INVALID_NAME);
            return nullptr;
        }
        std::lock_guard lock(detail::kernelMutex());
        auto& names = namedEvents();
        auto& slot = names[lpName];
        event = slot.lock();
        existed = event != nullptr;
        if (!event) {
            event = std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
            slot = event;
        }
        // Forget names whose events are gone, so the map does not grow without bound.
        for (auto it = names.begin(); it != names.end();)
            it = it->second.expired() ? names.erase(it) : std::next(it);
    } else {
        event = std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    }
    HANDLE handle = registerObject(event);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE hEvent) {
    auto event = tessaro::kernel::eventFor(hEvent);
    if (!event) return FALSE;
    std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
    event->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto event = tessaro::kernel::eventFor(hEvent);
    if (!event) return FALSE;
    std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
    event->reset();
    return TRUE;
}
