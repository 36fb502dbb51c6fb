// Every run of a registry test program starts on an empty registry: the device folder of
// the test is kept between runs, so each run (and each --gtest_repeat iteration) gets a
// fresh folder below it.
#include "platform/base/DeviceFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FreshDevice : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override {
        const char* base = std::getenv("TESSARO_DEVICE");
        const std::filesystem::path folder =
            std::filesystem::path(base && *base ? base : "/tmp/tessaro-registry-tests") /
            ("run-" + std::to_string(iteration));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        tessaro::device::setFolder(folder);
    }
};

[[maybe_unused]] const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDevice);
    return true;
}();

}  // namespace
