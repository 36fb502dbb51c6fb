// The process-wide handle table. Services above the kernel (devices, file searches,
// registry notifications, windows) keep their objects here so that CloseHandle, bad-handle
// detection and waits work the same for every kind of handle.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>

namespace tessaro::kernel {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Called by CloseHandle once per handle, just after that handle left the table (so
    // no new lookup finds it), outside every kernel lock. An object entered under
    // several handles is called once for each.
    virtual void onClose() {}
    // Waitable objects answer whether they are signalled and consume the signal of a
    // satisfied wait (auto-reset events). Both are called with the kernel lock held, so
    // they must be quick, must not block and must not call the kernel.
    virtual bool isWaitable() const { return false; }
    virtual bool isSignalled() const { return false; }
    virtual void consumeSignal() {}
};

// Enters an object in the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE, never reused while the process runs).
HANDLE registerObject(std::shared_ptr<KernelObject> object);
// Handles open in this process now (tests and the console count leaks with it).
std::size_t openHandleCount();
// The object behind a handle, or null for a bad or closed handle.
std::shared_ptr<KernelObject> lookupObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> lookup(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(lookupObject(handle));
}

// Waitable objects of other services call this (without holding the kernel lock) after
// their state became signalled, so that waiters look again.
void notifyWaiters();

}  // namespace tessaro::kernel
