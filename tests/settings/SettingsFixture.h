// A fresh, empty device folder per test and small registry helpers.
#pragma once

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaro::settings::testing {

// The paths name no hive: setHKLM and setHKCU choose one by their name, while setString and hklm
// use HKEY_LOCAL_MACHINE.
inline constexpr LPCWSTR kTessaro = L"System\\State\\Velmora\\Tessaro";
inline constexpr LPCWSTR kPreference = L"System\\State\\Velmora\\Tessaro\\Preference";
inline constexpr LPCWSTR kSDCard = L"System\\State\\Velmora\\SDCARD";

// Points the device layer at a folder named after the running test and captures debug output until
// TearDown. A derived SetUp that replaces this one must call useFolder itself before touching
// files or registry.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { useFolder(""); }
    // A folder of its own for this test (and case); the registry follows the folder.
    void useFolder(const std::string& suffix) {
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
        // Parameterised tests have slashes in their names, which would otherwise become nested
        // folders.
        for (auto& c : name)
            if (c == '/') c = '_';
        folder = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / name;
        // Clears what an earlier run left, since TearDown does not delete the folder; its contents
        // can be looked at after a failure.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        device::setFolder(folder);
        kernel::setDebugCapture(true);
    }
    void TearDown() override {
        // Undoes the process-wide settings so that the next test does not inherit them.
        kernel::setDebugCapture(false);
        device::setFolder({});
    }

    static void setHKLM(LPCWSTR key, LPCWSTR value, DWORD data) {
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, value, data)));
    }
    static void setHKCU(LPCWSTR key, LPCWSTR value, DWORD data) {
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, key, value, data)));
    }
    static void setString(LPCWSTR key, LPCWSTR value, LPCWSTR data) {
        ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, key, value, data)));
    }
    // The stored value, or nullopt-like 0xDEADBEEF when missing.
    static DWORD hklm(LPCWSTR key, LPCWSTR value) {
        DWORD data = 0xDEADBEEFu;
        // A failed read and a stored 0xDEADBEEF look the same to the caller, so tests should not
        // store that value.
        if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, value, &data))) return 0xDEADBEEFu;
        return data;
    }
    static std::wstring log() { return kernel::capturedDebugOutput(); }
    // Matches anywhere in the captured text, so a fragment of a line is enough and order is not
    // checked.
    static bool logged(const std::wstring& line) { return log().find(line) != std::wstring::npos; }

    std::filesystem::path folder;
};

}  // namespace tessaro::settings::testing
