// A fresh device folder per test, the tuner opened through "FMR1:", and the raw command
// helpers the tuner and driver-interface tests share.
#pragma once

#include "platform/base/SharedLogFile.h"
#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Receiver.h"
#include "drivers/fmr/Tuner.h"
#include "platform/base/DeviceFolder.h"
#include "platform/devices/Devices.h"
#include "platform/devices/StreamDriver.h"
#include "platform/kernel/Text.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessaro::fmr::testing {

// Must be called while a test runs, as the folder is named after it. Parameterised names contain
// slashes, which would nest folders: "Seek/V4l2TunerTest.X/Hardware" becomes
// "Seek_V4l2TunerTest.X_Hardware". Whatever an earlier run left there is deleted first.
inline std::filesystem::path freshDeviceFolder() {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (auto& c : name)
        if (c == '/') c = '_';
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    device::setFolder(folder);
    return folder;
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// there for an open that follows.
inline void writeAir(const std::filesystem::path& folder, const std::string& text) {
    std::ofstream(folder / "air.conf", std::ios::trunc) << text;
}

// Opening is left to the test, so that it can first write the air or choose a back-end. Derived
// fixtures call this SetUp before their own steps because those need the folder.
class TunerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setSoundOutputEnabled(false);
        folder = freshDeviceFolder();
    }
    void TearDown() override {
        closeDevice();
        device::setFolder({});
    }

    // Closes any earlier handle, so a test can call it again to reopen with a changed air. A
    // failed assertion leaves only this function; the calling test goes on.
    void openDevice() {
        closeDevice();
        handle = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "GetLastError " << GetLastError();
    }
    void closeDevice() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

    // One command as the program sends it; the answer word (0xFFFFFFFF when unanswered).
    DWORD send(DWORD code, DWORD argument, DWORD inSize = 0) {
        DWORD answer = 0xFFFFFFFFu;
        // The argument is the pointer's value, not an address to read. The answer comes back
        // through the bytes-returned word, with no output buffer.
        const BOOL ok = DeviceIoControl(handle, code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(argument)),
                                        inSize, nullptr, 0, &answer, nullptr);
        EXPECT_TRUE(ok) << "code " << code;
        return answer;
    }
    LONG rssi() {
        LONG value = -1;
        EXPECT_TRUE(DeviceIoControl(handle, kGetRSSI, nullptr, 0, &value, sizeof value, nullptr, nullptr));
        return value;
    }
    // Reads the state by folder and not through the handle, so it works with the tuner off or
    // during another process's seek.
    TunerRegisters registers() {
        std::string error;
        auto tuner = Tuner::forFolder(folder, &error);
        EXPECT_TRUE(tuner) << error;
        return tuner ? tuner->registers() : TunerRegisters{};
    }
    std::string trace() {
        // Flushed first so that no line still pending is missed; a trace that does not exist reads
        // as empty.
        tessaro::base::flushSharedLog(folder / "FMR1.trace");
        std::ifstream in(folder / "FMR1.trace");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

}  // namespace tessaro::fmr::testing
