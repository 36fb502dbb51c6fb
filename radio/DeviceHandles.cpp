/*
 * Keeps one command handle to the tuner device for the whole process. Callers take it, opening the
 * device on first use, and hand it back as failed so that a later call reopens it. The atomic
 * serves the fast path, the mutex the opening.
 */
#include "radio/DeviceHandles.h"

#include "platform/devices/Devices.h"
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <mutex>

namespace tessaro::radio {
namespace {

std::atomic<HANDLE> g_hCommand{nullptr};
std::mutex g_csOpen;

}  // namespace

HANDLE commandHandle() {
    HANDLE hDevice = g_hCommand.load();
    if (hDevice != nullptr) return hDevice;
    // Two threads sending their first command at once open the device once.
    std::lock_guard guard(g_csOpen);
    hDevice = g_hCommand.load();
    if (hDevice == nullptr) {
        hDevice = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        // A failed open is stored as null, so the next call tries again.
        if (hDevice == INVALID_HANDLE_VALUE) hDevice = nullptr;
        g_hCommand.store(hDevice);
    }
    return hDevice;
}

void dropCommandHandle(HANDLE hFailed) {
    HANDLE hExpected = hFailed;
    if (g_hCommand.compare_exchange_strong(hExpected, nullptr)) CloseHandle(hFailed);
}

void resetDeviceHandles() {
    std::lock_guard guard(g_csOpen);
    HANDLE hDevice = g_hCommand.exchange(nullptr);
    if (hDevice != nullptr) CloseHandle(hDevice);
}

}  // namespace tessaro::radio
