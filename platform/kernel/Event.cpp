// Events: automatic or manual reset, optionally named. A named event is shared by every
// program of the phone (SharedEvent.h) while any of them holds it; inside one program
// all handles of a name reach one object, as before.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/SharedEvent.h"
#include "platform/kernel/Waiters.h"

#include <cwchar>
#include <map>
#include <string>

namespace tessaro::kernel {
namespace {

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}
    // A named event: its state lives in the shared file.
    explicit EventObject(std::unique_ptr<detail::SharedEvent> shared)
        : m_manualReset(shared->manualReset()), m_signalled(false), m_shared(std::move(shared)) {}

    bool isWaitable() const override { return true; }
    bool isSignalled() const override { return m_shared ? m_shared->signalled() : m_signalled; }
    void consumeSignal() override {
        if (m_manualReset) return;
        if (m_shared)
            m_shared->consume();
        else
            m_signalled = false;
    }

    // With the kernel lock held.
    void set() {
        if (m_shared)
            m_shared->set();
        else
            m_signalled = true;
        detail::wakeWaitersOf(this);
    }
    void reset() {
        if (m_shared)
            m_shared->reset();
        else
            m_signalled = false;
    }
    // Without the kernel lock, after set().
    void wakeOtherPrograms() {
        if (m_shared) m_shared->wakeOthers();
    }

private:
    const bool m_manualReset;
    bool m_signalled;
    const std::unique_ptr<detail::SharedEvent> m_shared;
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

// This program's object of a name, or null.
std::shared_ptr<EventObject> openedHere(const std::wstring& name) {
    auto& names = namedEvents();
    // Forget names whose events are gone, so the map does not grow without bound.
    for (auto it = names.begin(); it != names.end();)
        it = it->second.expired() ? names.erase(it) : std::next(it);
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second.lock();
}

std::shared_ptr<EventObject> openNamed(const std::wstring& name, bool manualReset, bool initialState, bool* existed) {
    {
        std::lock_guard lock(detail::kernelMutex());
        if (auto event = openedHere(name)) {
            *existed = true;
            return event;
        }
    }
    // The files are opened outside the kernel lock; another thread may have opened the
    // name meanwhile, and then its object is the one.
    bool heldElsewhere = false;
    auto shared = detail::SharedEvent::open(name, manualReset, initialState, &heldElsewhere);
    auto fresh = shared ? std::make_shared<EventObject>(std::move(shared))
                        : std::make_shared<EventObject>(manualReset, initialState);
    std::lock_guard lock(detail::kernelMutex());
    if (auto event = openedHere(name)) {
        *existed = true;
        return event;
    }
    namedEvents()[name] = fresh;
    *existed = heldElsewhere;
    return fresh;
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
        event = openNamed(lpName, bManualReset != FALSE, bInitialState != FALSE, &existed);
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
    {
        std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
        event->set();
    }
    event->wakeOtherPrograms();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto event = tessaro::kernel::eventFor(hEvent);
    if (!event) return FALSE;
    std::lock_guard lock(tessaro::kernel::detail::kernelMutex());
    event->reset();
    return TRUE;
}
