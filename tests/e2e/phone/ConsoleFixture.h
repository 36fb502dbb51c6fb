// Runs the real tessaro-phone program against a temporary device folder; the test
// process opens the same folder to check what the console did.
#pragma once

#include "platform/base/DeviceFolder.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::test {

struct Result {
    int exitCode;
    std::string out;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TESSARO_BIN");
        ASSERT_NE(bin, nullptr) << "TESSARO_BIN names the folder of the built programs";
        phone_ = std::string(bin) + "/tessaro-phone";
        dir_ = std::filesystem::temp_directory_path() /
               ("tessaro-console-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        tessaro::device::setFolder(dir_);
    }
    void TearDown() override {
        tessaro::device::setFolder({});
        std::filesystem::remove_all(dir_);
    }

    // Runs the console with arguments already quoted for the shell; stdout and stderr together.
    Result run(const std::string& args) {
        const std::string command = "'" + phone_ + "' --device '" + dir_.string() + "' " + args + " 2>&1";
        Result result{-1, {}};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe)) result.out += buffer.data();
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    DWORD dword(HKEY root, const wchar_t* key, const wchar_t* name) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(RegistryGetDWORD(root, key, name, &value), S_OK) << std::filesystem::path(name);
        return value;
    }

    std::string phone_;
    std::filesystem::path dir_;
};

}  // namespace tessaro::test
