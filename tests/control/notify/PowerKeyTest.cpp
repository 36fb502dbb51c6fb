// The power key during a recording: the phone waits on "EVT_VlmTessaro_Finished" to know
// the radio has closed its file, so the event may only be set once the UI thread has run
// the stop, however long that takes, and still comes (with a debug line) when the UI
// thread never gets to it.
#include "control/ControlGlobals.h"
#include "control/Notifications.h"
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "recording/Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr LPCWSTR kKeypadKey = L"System\\State\\Velmora\\Keypad";

LRESULT CALLBACK PowerKeyTestMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY_REQUEST) {
        OnNotifyRequest(hwnd, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PowerKey : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / "power-key" / info->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        tessaro::device::setFolder(folder_);
        ASSERT_TRUE(tessaro::device::ensureNewPhone());
        tessaro::kernel::setDebugCapture(true);
        WNDCLASSW wc{};
        wc.lpfnWndProc = PowerKeyTestMainProc;
        wc.lpszClassName = L"PowerKeyTestMain";
        RegisterClassW(&wc);
        // This thread plays the UI thread: the stop is done when it serves its queue.
        main_ = CreateWindowExW(0, L"PowerKeyTestMain", L"FM Radio", 0, 0, 0, 240, 348, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(main_, nullptr);
        g_hMainWnd = main_;
        // Held for the whole test, so the phone's event stays as the radio leaves it.
        finished_ = CreateEventW(nullptr, TRUE, FALSE, L"EVT_VlmTessaro_Finished");
        ASSERT_NE(finished_, nullptr);
        ResetEvent(finished_);
        g_Recording.nRecordingStatus = 2;
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKeypadKey, L"SleepToRadio", 1), S_OK);
    }
    void TearDown() override {
        if (press_.joinable()) press_.join();
        if (watcher_.joinable()) watcher_.join();
        g_Recording.nRecordingStatus = 0;
        g_hMainWnd = nullptr;
        CloseHandle(finished_);
        DestroyWindow(main_);
        tessaro::kernel::setDebugCapture(false);
        tessaro::device::setFolder({});
    }

    // The notification thread's press; a watcher notes the recording's state at the
    // moment the phone is told.
    void press() {
        press_ = std::thread([] { RegistryNotifyPowerKey(nullptr, 0, nullptr, 0); });
        watcher_ = std::thread([this] {
            const auto until = Clock::now() + std::chrono::seconds(30);
            while (WaitForSingleObject(finished_, 0) != WAIT_OBJECT_0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            statusWhenTold_ = WaitForSingleObject(finished_, 0) == WAIT_OBJECT_0 ? g_Recording.nRecordingStatus.load() : -1;
            told_ = true;
        });
    }
    // Real-time wait, bounded, until the press has posted its stop to this thread.
    bool stopPosted() {
        const auto until = Clock::now() + std::chrono::seconds(10);
        MSG m;
        while (!PeekMessageW(&m, main_, WM_NOTIFY_REQUEST, WM_NOTIFY_REQUEST, PM_NOREMOVE)) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void serveQueue() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    bool waitTold() {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!told_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return told_;
    }

    std::filesystem::path folder_;
    HWND main_ = nullptr;
    HANDLE finished_ = nullptr;
    std::thread press_;
    std::thread watcher_;
    std::atomic<bool> told_{false};
    std::atomic<int> statusWhenTold_{-1};
};

TEST_F(PowerKey, ThePhoneIsToldOnlyAfterABusyUiThreadHasStoppedTheRecording) {
    press();
    ASSERT_TRUE(stopPosted());
    // A UI thread busy for longer than the phone used to be given (1.2 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    serveQueue();
    ASSERT_TRUE(waitTold());
    EXPECT_EQ(statusWhenTold_, 3) << "told while the recording was still running";
    press_.join();
    DWORD dwPressed = 1;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKeypadKey, L"SleepToRadio", &dwPressed), S_OK);
    EXPECT_EQ(dwPressed, 0u);
    const std::wstring log = tessaro::kernel::capturedDebugOutput();
    EXPECT_NE(log.find(L"Recording() RegistrySetDWORD(0)"), std::wstring::npos);
    EXPECT_NE(log.find(L"SetEvent() SUCCESS hTessaroDone"), std::wstring::npos);
    EXPECT_EQ(log.find(L"was not stopped within"), std::wstring::npos);
}

TEST_F(PowerKey, AUiThreadThatNeverStopsTheRecordingHoldsThePhoneFiveSecondsAtMost) {
    tessaro::kernel::ScopedVirtualClock clock(1000);
    press();
    ASSERT_TRUE(stopPosted());
    ASSERT_TRUE(tessaro::kernel::waitForTimedWaiters(1));
    tessaro::kernel::advanceVirtualClock(4990);
    EXPECT_EQ(WaitForSingleObject(finished_, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "told before the bound";
    tessaro::kernel::advanceVirtualClock(10);
    ASSERT_TRUE(waitTold());
    EXPECT_EQ(statusWhenTold_, 2) << "nobody stopped it";
    press_.join();
    EXPECT_NE(tessaro::kernel::capturedDebugOutput().find(
                  L"[TESSARO APP] RegistryNotifyPowerKey() the recording was not stopped within 5000 ms, going on"),
              std::wstring::npos);
    // The late request still stops the recording; its answer is no longer waited for.
    serveQueue();
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
}

}  // namespace
