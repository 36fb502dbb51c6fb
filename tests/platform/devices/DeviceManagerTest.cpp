/*
 * Runs the Win32 device calls against a fake stream driver, following a handle from CreateFileW
 * through DeviceIoControl to CloseHandle. The driver is registered under a device name, and its
 * answers are computed from the call's arguments, so a test can tell that code and input arrived
 * unchanged. Failures are provoked both in the driver and in front of it. Each test unregisters
 * its name at the end, so later tests do not find it.
 */
#include "platform/devices/Devices.h"
#include "platform/devices/StreamDriver.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tessaro::devices {
namespace {

// Echoes the pointer value of the input buffer back as its answer and counts closes.
struct EchoDriver final : StreamDriver {
    // Keeps a plain reference to its driver, so the driver must outlive every open made from it;
    // the tests hold it in a shared_ptr until they end.
    struct Open final : DeviceOpen {
        explicit Open(EchoDriver& d) : driver(d) {}
        // Code 0 stands for a refusal by the driver and leaves the answer untouched. Other codes
        // write through the returned pointer, which must therefore not be null.
        BOOL ioControl(DWORD code, LPVOID in, DWORD, LPVOID, DWORD, LPDWORD returned) override {
            if (code == 0) return FALSE;
            *returned = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(in)) + code;
            return TRUE;
        }
        void close() override { ++driver.closes; }
        EchoDriver& driver;
    };
    // The error is set only on refusal; a successful open leaves it as it was.
    std::shared_ptr<DeviceOpen> open(DWORD, DWORD, DWORD* error) override {
        if (refuse) {
            *error = ERROR_DEV_NOT_EXIST;
            return nullptr;
        }
        return std::make_shared<Open>(*this);
    }
    bool refuse = false;
    std::atomic<int> closes{0};
};

TEST(DeviceManager, OpensRegisteredDevicesByNameAndClosesThem) {
    auto driver = std::make_shared<EchoDriver>();
    registerStreamDriver(L"TST1:", driver);
    // Registered in upper case and opened in lower case: device names match regardless of case.
    HANDLE h = CreateFileW(L"tst1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD answer = 0;
    // The number 100 travels as the pointer value itself, with a length of 0, and is not
    // dereferenced. The driver adds code 5, giving 105.
    EXPECT_TRUE(DeviceIoControl(h, 5, reinterpret_cast<LPVOID>(100), 0, nullptr, 0, &answer, nullptr));
    EXPECT_EQ(answer, 105u);
    EXPECT_FALSE(DeviceIoControl(h, 0, nullptr, 0, nullptr, 0, &answer, nullptr));  // the driver's own refusal

    // Two failures are armed and each call uses one up, so the third call reaches the driver
    // again.
    failNextIoControls(L"TST1:", 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(DeviceIoControl(h, 5, nullptr, 0, nullptr, 0, &answer, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    }
    EXPECT_TRUE(DeviceIoControl(h, 5, nullptr, 0, nullptr, 0, &answer, nullptr));

    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(driver->closes.load(), 1);
    // A closed handle must be rejected before it gets to the driver.
    EXPECT_FALSE(DeviceIoControl(h, 5, nullptr, 0, nullptr, 0, &answer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    unregisterStreamDriver(L"TST1:");
}

TEST(DeviceManager, RefusedAndUnknownOpensFail) {
    auto driver = std::make_shared<EchoDriver>();
    driver->refuse = true;
    registerStreamDriver(L"TST2:", driver);
    struct Case {
        LPCWSTR name;
        DWORD error;
    };
    // The first case shows the driver's own error passed on to the caller. The others match no
    // registered device: an unknown name, a file path, and a device name without its digit.
    const Case cases[] = {
        {L"TST2:", ERROR_DEV_NOT_EXIST}, {L"ABC9:", ERROR_FILE_NOT_FOUND},
        {L"\\Windows\\x.txt", ERROR_FILE_NOT_FOUND}, {L"TST:", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFileW(c.name, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(CreateFileW(L"TST2:", 0, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeviceIoControl(nullptr, 1, nullptr, 0, nullptr, 0, nullptr, nullptr));
    unregisterStreamDriver(L"TST2:");
}

}  // namespace
}  // namespace tessaro::devices
