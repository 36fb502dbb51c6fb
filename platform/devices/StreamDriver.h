// The driver side of stream devices: a driver registers under its device name ("FMR1:")
// at start-up, and each CreateFileW of that name asks it for an open context. Drivers
// live above platform/ and register themselves; platform/ never names them.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

namespace tessaro::devices {

// One open of a device (one handle). Calls may come from several threads at once.
class DeviceOpen {
public:
    virtual ~DeviceOpen() = default;
    virtual BOOL ioControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                           LPDWORD bytesReturned) = 0;
    // The handle was closed; no ioControl follows (calls already running may finish).
    virtual void close() {}
};

class StreamDriver {
public:
    virtual ~StreamDriver() = default;
    // Returns the new open, or null with *error set (a Win32 error code).
    virtual std::shared_ptr<DeviceOpen> open(DWORD access, DWORD shareMode, DWORD* error) = 0;
};

// Registers (or replaces) the driver of a device name such as L"FMR1:". Names compare
// case-insensitively.
void registerStreamDriver(const std::wstring& name, std::shared_ptr<StreamDriver> driver);
void unregisterStreamDriver(const std::wstring& name);

// Fault injection for tests: the next `count` DeviceIoControl calls on opens of this
// device fail (FALSE, ERROR_GEN_FAILURE) without reaching the driver.
void failNextIoControls(const std::wstring& name, unsigned count);

}  // namespace tessaro::devices
