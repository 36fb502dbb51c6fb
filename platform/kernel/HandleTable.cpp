// The process-wide handle table. Handle values count up and are never handed out twice,
// so a stale handle can never reach an object that took its place.
#include "platform/kernel/KernelObject.h"

#include "platform/kernel/HandleTableDetail.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Waiters.h"

#include <mutex>
#include <pthread.h>
#include <unordered_map>

namespace tessaro::kernel {
namespace {

constexpr std::uintptr_t kFirstHandle = 0x1000;
constexpr std::uintptr_t kHandleStep = 4;

struct HandleTable {
    // A plain mutex, not a reader-writer lock: its hold is a few instructions, and unlike a
    // reader-writer lock it can be handed back safely in a forked child.
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t next = kFirstHandle;
};

HandleTable& table();

// A fork waits until no other thread is inside the table (see the kernel lock).
void holdForFork() { table().mutex.lock(); }
void releaseAfterFork() { table().mutex.unlock(); }

// Never destroyed: detached threads may still close handles while the process exits.
HandleTable& table() {
    static HandleTable* t = [] {
        auto* created = new HandleTable;
        ::pthread_atfork(holdForFork, releaseAfterFork, releaseAfterFork);
        return created;
    }();
    return *t;
}

// Made while the program loads, before it has threads: a fork while another thread was
// still making it would leave the child waiting for that thread forever.
[[maybe_unused]] const bool g_tableMade = (table(), true);

}  // namespace

HANDLE registerObject(std::shared_ptr<KernelObject> object) {
    if (!object) return nullptr;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t value = t.next;
    t.next += kHandleStep;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::size_t openHandleCount() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.objects.size();
}

std::shared_ptr<KernelObject> lookupObject(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

void notifyWaiters() {
    std::lock_guard lock(detail::kernelMutex());
    detail::wakeAllWaiters();
}

namespace detail {

bool lookupMany(const HANDLE* handles, std::size_t count, std::shared_ptr<KernelObject>* out) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (std::size_t i = 0; i < count; ++i) {
        const HANDLE h = handles[i];
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
        if (h == nullptr || h == INVALID_HANDLE_VALUE || it == t.objects.end()) return false;
        out[i] = it->second;
    }
    return true;
}

}  // namespace detail
}  // namespace tessaro::kernel

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<tessaro::kernel::KernelObject> object;
    if (hObject != nullptr && hObject != INVALID_HANDLE_VALUE) {
        auto& t = tessaro::kernel::table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(hObject));
        if (it != t.objects.end()) {
            object = std::move(it->second);
            t.objects.erase(it);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Outside the table lock: a service may close further handles of its own here.
    object->onClose();
    return TRUE;
}
