// The table of registered stream drivers and the handles of their opens.
#include "platform/devices/Devices.h"
#include "platform/devices/StreamDriver.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace tessaro::devices {
namespace {

// Makes the key of the driver table. Registration, lookup and fault injection must agree on it, so
// that "fmr1:" and "FMR1:" reach the same entry.
std::wstring foldName(const std::wstring& name) {
    std::wstring folded = name;
    for (auto& c : folded) c = static_cast<wchar_t>(std::towupper(c));
    return folded;
}

struct DriverEntry {
    std::shared_ptr<StreamDriver> driver;
    unsigned failCount = 0;
};

// The lock guards the map and the failure counters in it. A driver's open() and ioControl() run
// outside it, so a slow device does not hold up the others.
struct DriverTable {
    std::mutex lock;
    std::map<std::wstring, DriverEntry> drivers;
};

// Drivers register from static initialisers of other libraries: the table must exist
// before any of them runs.
DriverTable& table() {
    // Built by the first call, whichever library makes it; the language makes that first
    // construction thread-safe.
    static DriverTable instance;
    return instance;
}

// Consumes one injected failure of the device, if any.
bool takeInjectedFailure(const std::wstring& folded) {
    // Test and decrement happen under one lock, so two threads cannot both spend the last failure.
    // With a count of 2, two calls fail and the third reaches the device.
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.drivers.find(folded);
    if (it == t.drivers.end() || it->second.failCount == 0) return false;
    --it->second.failCount;
    return true;
}

// Keeps the folded name, so that each control call can look up its failure counter without folding
// again, and the open itself, so that the handle works on after its driver is replaced or
// unregistered.
class DeviceHandle final : public kernel::KernelObject {
public:
    DeviceHandle(std::wstring folded, std::shared_ptr<DeviceOpen> open)
        : name(std::move(folded)), device(std::move(open)) {}
    // Tells the device that its handle is gone; the DeviceOpen object lives on until the last
    // shared pointer to it is dropped.
    void onClose() override { device->close(); }

    const std::wstring name;
    const std::shared_ptr<DeviceOpen> device;
};

// "FMR1:": letters, one digit, a colon.
bool isDeviceName(const std::wstring& name) {
    // "A1:" is the shortest name that passes; "FMR:" fails because no digit stands before the
    // colon.
    if (name.size() < 3 || name.back() != L':') return false;
    return std::iswdigit(name[name.size() - 2]) != 0;
}

}  // namespace

void registerStreamDriver(const std::wstring& name, std::shared_ptr<StreamDriver> driver) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    // A missing entry is created here. An existing one gets the new driver but keeps its pending
    // failure count, and handles already open stay with the old driver's open.
    t.drivers[foldName(name)].driver = std::move(driver);
}

void unregisterStreamDriver(const std::wstring& name) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    // The pending failures go with the entry.
    t.drivers.erase(foldName(name));
}

void failNextIoControls(const std::wstring& name, unsigned count) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.drivers.find(foldName(name));
    // The count replaces what was left rather than adding to it, and 0 cancels it. A name without
    // a driver is ignored, so the driver has to be registered first.
    if (it != t.drivers.end()) it->second.failCount = count;
}

}  // namespace tessaro::devices

using namespace tessaro::devices;

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring folded = foldName(lpFileName);
    if (!isDeviceName(folded)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A device can only be opened, not created or truncated, so just the two dispositions that
    // accept something existing pass.
    if (dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != OPEN_ALWAYS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The pointer is copied out so that the lock is free again before open() runs; the copy also
    // keeps the driver alive if another thread unregisters it meanwhile.
    std::shared_ptr<StreamDriver> driver;
    {
        auto& t = table();
        std::lock_guard guard(t.lock);
        auto it = t.drivers.find(folded);
        if (it != t.drivers.end()) driver = it->second.driver;
    }
    if (!driver) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Preset for a driver that refuses the open without giving a code.
    DWORD error = ERROR_GEN_FAILURE;
    auto open = driver->open(dwDesiredAccess, dwShareMode, &error);
    if (!open) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return tessaro::kernel::registerObject(std::make_shared<DeviceHandle>(folded, std::move(open)));
}

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED) {
    auto handle = tessaro::kernel::lookup<DeviceHandle>(hDevice);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Comes after the handle check, so a call on a bad handle does not use up an injected failure.
    if (takeInjectedFailure(handle->name)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return handle->device->ioControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize,
                                     lpBytesReturned);
}
