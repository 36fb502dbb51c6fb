/*
 * Connects the tuner to the stream-device layer. Opening checks for a tuner in the current device
 * folder, fetches the object for that folder and has it refresh its air and back-end before a
 * handle is made. The handle then passes control requests to that tuner until it is closed.
 * Registration runs during static initialisation, so linking this code in is enough to provide the
 * device.
 */
#include "drivers/fmr/FmrDriver.h"

#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Presence.h"
#include "drivers/fmr/Receiver.h"
#include "drivers/fmr/Tuner.h"
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"

#include <atomic>

namespace tessaro::fmr {
namespace {

class FmrOpen final : public devices::DeviceOpen {
public:
    // tuner_ is declared before listener_ and so already holds the pointer when the receiver is
    // acquired; the parameter itself has been moved from by then.
    explicit FmrOpen(std::shared_ptr<Tuner> tuner) : tuner_(std::move(tuner)), listener_(acquireReceiver(tuner_)) {}

    BOOL ioControl(DWORD code, LPVOID in, DWORD, LPVOID out, DWORD outSize, LPDWORD bytesReturned) override {
        // Shared ownership can keep this object alive after close(), so later requests are turned
        // away here.
        if (closed_.load()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The one code that answers through the output buffer, so it is handled before the input
        // pointer is read as a number.
        if (code == kGetRSSI) {
            if (out == nullptr || outSize < sizeof(LONG)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            *static_cast<LONG*>(out) = tuner_->rssi();
            if (bytesReturned != nullptr) *bytesReturned = sizeof(LONG);
            return TRUE;
        }
        // The argument is the pointer value itself, whatever the size says.
        const auto argument = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(in));
        // A separate flag is needed because any answer, zero included, can be a valid result.
        bool served = false;
        const DWORD answer = tuner_->command(code, argument, &served);
        if (!served) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        if (bytesReturned != nullptr) *bytesReturned = answer;
        return TRUE;
    }

    void close() override {
        closed_ = true;
        // Gives up this handle's hold on the receiver at once; tuner_ stays until the object is
        // destroyed.
        listener_.reset();
    }

private:
    std::shared_ptr<Tuner> tuner_;
    std::shared_ptr<void> listener_;
    std::atomic<bool> closed_{false};
};

}  // namespace

std::shared_ptr<devices::DeviceOpen> FmrDriver::open(DWORD, DWORD, DWORD* error) {
    const auto folder = device::folder();
    if (!tunerPresent(folder)) {
        *error = ERROR_DEV_NOT_EXIST;
        return nullptr;
    }
    std::string message;
    auto tuner = Tuner::forFolder(folder, &message);
    // The checks stop at the first failure, so message still holds its reason when it is printed
    // below.
    if (tuner && (!tuner->refreshAir(&message) || !tuner->refreshBackend(&message))) tuner.reset();
    if (!tuner) {
        OutputDebugStringW(text::toWide("FMR1: " + message + "\r\n").c_str());
        *error = ERROR_INVALID_DATA;
        return nullptr;
    }
    return std::make_shared<FmrOpen>(std::move(tuner));
}

void registerFmrDriver() { devices::registerStreamDriver(L"FMR1:", std::make_shared<FmrDriver>()); }

}  // namespace tessaro::fmr

namespace {
// Linking the driver is what fits the chip: programs that link tessaro_fmr find "FMR1:".
const bool kRegistered = (tessaro::fmr::registerFmrDriver(), true);
}  // namespace
