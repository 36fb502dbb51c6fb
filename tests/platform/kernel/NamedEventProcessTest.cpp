// Named events between programs of one phone: another program (the console's `event
// wait`) sees a set, an event lives only while some program holds it, and a holder that
// is killed does not keep it alive.
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Kernel.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <signal.h>

using tessaro::testing::PeerProcess;

namespace {

std::filesystem::path testDevice() {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / (std::string("named-") + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class NamedEventProcess : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = testDevice();
        tessaro::device::setFolder(device_);
    }
    void TearDown() override { tessaro::device::setFolder({}); }

    // Starts `event wait NAME` and returns once it holds the event (its file is there).
    std::unique_ptr<PeerProcess> startWaiter(const std::string& name, int timeoutMs, std::string file = {}) {
        if (file.empty()) file = "ev-" + name;
        auto peer = std::make_unique<PeerProcess>(
            "tessaro-phone", std::vector<std::string>{"event", "wait", name, "--timeout", std::to_string(timeoutMs)},
            device_);
        for (int i = 0; i < 500 && !std::filesystem::exists(device_ / "run" / "events" / file); ++i)
            Sleep(10);
        return peer;
    }

    std::filesystem::path device_;
};

TEST_F(NamedEventProcess, AnotherProgramSeesTheSetAndTheNameEndsWithItsLastHolder) {
    auto waiter = startWaiter("EVT_VlmTessaro_Finished", 10000);
    // As the radio does it: open, set, close at once.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, L"EVT_VlmTessaro_Finished");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the console holds it";
    EXPECT_TRUE(SetEvent(done));
    CloseHandle(done);
    EXPECT_EQ(waiter->readLine(), "event EVT_VlmTessaro_Finished set");
    EXPECT_EQ(waiter->wait(), 0);

    // Nobody holds it now: the next create starts a new event with its own state.
    HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, L"EVT_VlmTessaro_Finished");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
    EXPECT_FALSE(std::filesystem::exists(device_ / "run" / "events" / "ev-EVT_VlmTessaro_Finished"));
}

TEST_F(NamedEventProcess, AWaitHereEndsWhenAnotherProgramSetsAndATimeOutThereSetsNothing) {
    const std::wstring name = L"Shared Name/with:odd chars";
    HANDLE mine = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(std::filesystem::exists(device_ / "run" / "events" / "ev-Shared%20Name%2Fwith%3Aodd%20chars"));
    auto waiter = startWaiter("Shared Name/with:odd chars", 100, "ev-Shared%20Name%2Fwith%3Aodd%20chars");
    EXPECT_EQ(waiter->wait(), 1);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);

    // A thread of this program blocked on the event wakes when the console sets it.
    auto waitHere = [](LPVOID h) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(h), 20000); };
    HANDLE thread = CreateThread(nullptr, 0, waitHere, mine, 0, nullptr);
    Sleep(50);
    PeerProcess setter("tessaro-phone", {"event", "set", "Shared Name/with:odd chars"}, device_);
    EXPECT_EQ(setter.wait(), 0);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    DWORD result = 0;
    GetExitCodeThread(thread, &result);
    EXPECT_EQ(result, WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(mine);
}

TEST_F(NamedEventProcess, AKilledHolderDoesNotKeepTheEventAlive) {
    auto waiter = startWaiter("ScanDoneEvent", 60000);
    HANDLE held = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    SetEvent(held);  // manual reset, as the console made it
    CloseHandle(held);
    EXPECT_EQ(waiter->wait(), 0);

    auto holder = startWaiter("ExitThreadEvent", 60000);
    // Killed while it holds the event: its lock goes with it.
    holder.reset();
    HANDLE fresh = CreateEventW(nullptr, FALSE, TRUE, L"ExitThreadEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT) << "auto reset, as this program made it";
    CloseHandle(fresh);
}

}  // namespace
