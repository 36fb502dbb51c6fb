// Closing the notifications on the UI thread while their callbacks fire: no callback may
// wait for the UI thread (a call or a pulled headset during a scan once sent the scan
// dialog WM_DESTROY from the callback, and the close waited for that callback). And a
// second registration replaces the first.
#include "app/state/ControlGlobals.h"
#include "control/Notifications.h"
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/Dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int countIn(const std::wstring& log, const std::wstring& text) {
    int n = 0;
    for (auto at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / info->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        tessaro::device::setFolder(folder_);
        ASSERT_TRUE(tessaro::device::ensureNewPhone());
        tessaro::kernel::setDebugCapture(true);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = TESSARO_CLASS_NAME;
        RegisterClassW(&wc);
        main_ = CreateWindowExW(0, TESSARO_CLASS_NAME, L"FM Radio", 0, 0, 0, 240, 348, nullptr, nullptr, nullptr, nullptr);
        scan_ = CreateWindowExW(0, TESSARO_CLASS_NAME, L"Scan", 0, 0, 0, 240, 348, nullptr, nullptr, nullptr, nullptr);
        g_hMainWnd = main_;
    }
    void TearDown() override {
        UnregisterWindow();
        g_hMainWnd = nullptr;
        g_hScanDlg = nullptr;
        g_bScanning = 0;
        g_dwActiveCallCnt = 0;
        DestroyWindow(scan_);
        DestroyWindow(main_);
        tessaro::kernel::setDebugCapture(false);
        tessaro::device::setFolder({});
    }
    static void set(LPCWSTR key, LPCWSTR value, DWORD data) {
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, value, data);
    }

    std::filesystem::path folder_;
    HWND main_ = nullptr;
    HWND scan_ = nullptr;
};

TEST_F(NotifyTest, ClosingWhileCallbacksFireNeverWaitsForTheUiThread) {
    // A scan runs with the radio on, the scan dialog on this (the UI) thread.
    g_TessaroDrvInterface.TurnOn(1);
    ASSERT_TRUE(g_TessaroDrvInterface.IsRadioOn());
    g_hScanDlg = scan_;
    g_bScanning = 1;
    g_dwActiveCallCnt = 1;  // a call is counted, whatever the writer's first write found

    // Should a callback wait for this thread, the close waits for that callback forever.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        const auto until = Clock::now() + std::chrono::seconds(120);
        while (!finished && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!finished) {
            std::fprintf(stderr, "UnregisterWindow() waited for a callback that waited for the UI thread\n");
            std::_Exit(3);
        }
    });

    std::atomic<bool> stop{false};
    std::thread phone([&] {
        const LPCWSTR kPhone = L"System\\State\\Phone";
        for (DWORD i = 0; !stop; ++i) {
            set(kPhone, L"Active Call Count", 1);
            set(kPhone, L"Status", i % 2 ? 0x10000u : 0);
            set(L"System\\State\\Velmora\\Earjack", L"EarjackStatus", i % 2);
            set(L"System\\State\\PeltMan", L"Pelt_Battery", i % 2 ? 0 : 40);
        }
    });
    // Each close comes while callbacks fire: once one has run since the registration. The
    // rounds go on until the call's and the headset's callbacks have both been seen, so a
    // slow machine only makes the test longer.
    const auto ranSince = [](std::size_t from, const wchar_t* text) {
        return tessaro::kernel::capturedDebugOutput().find(text, from) != std::wstring::npos;
    };
    const auto bothSeen = [&] {
        return ranSince(0, L"RegistryNotifyCallStatus() Incoming Call") && ranSince(0, L"RegistryNotifyEarjack !g_TessaroSettings");
    };
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    Clock::duration longest{};
    for (int round = 0; round < 6 || (!bothSeen() && Clock::now() < giveUp); ++round) {
        const std::size_t before = tessaro::kernel::capturedDebugOutput().size();
        ASSERT_EQ(AddRegistryNotification(), S_OK);
        // This thread does not serve its queue meanwhile, as in OnDestroy.
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!ranSince(before, L"[TESSARO APP] RegistryNotify") && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = Clock::now();
        UnregisterWindow();
        longest = std::max(longest, Clock::now() - start);
    }
    stop = true;
    phone.join();
    finished = true;
    watchdog.join();
    EXPECT_LT(longest, std::chrono::seconds(2));

    // The callbacks ran and left their UI work in the queue: the power-off and the scan's
    // end, never done on the notification thread.
    const std::wstring log = tessaro::kernel::capturedDebugOutput();
    EXPECT_GT(countIn(log, L"RegistryNotifyCallStatus() Incoming Call"), 0);
    EXPECT_GT(countIn(log, L"RegistryNotifyEarjack !g_TessaroSettings"), 0);
    int requests = 0;
    MSG m;
    while (PeekMessageW(&m, main_, WM_NOTIFY_REQUEST, WM_NOTIFY_REQUEST, PM_REMOVE)) ++requests;
    EXPECT_GT(requests, 0);
    EXPECT_TRUE(g_TessaroDrvInterface.IsRadioOn()) << "only the UI thread turns the radio off";
    g_TessaroDrvInterface.TurnOff();
}

TEST_F(NotifyTest, RegisteringTwiceLeavesEightRegistrations) {
    ASSERT_EQ(AddRegistryNotification(), S_OK);
    ASSERT_EQ(AddRegistryNotification(), S_OK);
    for (int i = 0; i < TESSARO_NOTIFY_COUNT; ++i) EXPECT_NE(g_hNotify[i], nullptr) << i;
    RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", 0x12341234u);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Keypad", L"Pressed", 1);  // not watched
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (countIn(tessaro::kernel::capturedDebugOutput(), L"RegistryNotifySystemVolume()") == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(countIn(tessaro::kernel::capturedDebugOutput(), L"[TESSARO APP] RegistryNotifySystemVolume()\r\n"), 1);
    UnregisterWindow();
    for (int i = 0; i < TESSARO_NOTIFY_COUNT; ++i) {
        EXPECT_EQ(g_hNotify[i], nullptr) << i;
        wchar_t line[64];
        std::swprintf(line, 64, L"[TESSARO APP] UnregisterWindow() :: g_hNotify[%d]\r\n", i);
        EXPECT_EQ(countIn(tessaro::kernel::capturedDebugOutput(), line), 3) << "once per close, empty or not";
    }
}

TEST_F(NotifyTest, AStationNameOfBrokenUtf16IsKeptAndLoggedWithoutHarm) {
    const wchar_t broken[] = {L'A', static_cast<wchar_t>(0xD800), L'B', static_cast<wchar_t>(0xDFFF), 0};
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", broken)));
    RegistryNotifyRDSName(nullptr, 0, nullptr, sizeof broken);
    WCHAR szName[MAX_PATH];
    g_TessaroSettings.CopyRDSName(szName, MAX_PATH);
    EXPECT_EQ(szName[0], L'A');
    EXPECT_EQ(szName[2], L'B');
    EXPECT_EQ(countIn(tessaro::kernel::capturedDebugOutput(), L"RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = A"), 1);
}

}  // namespace
