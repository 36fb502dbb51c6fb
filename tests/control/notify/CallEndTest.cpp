// A call that ends moments after it began, before the UI thread or the seek worker has
// turned the radio off: with "ResumePlaybackAfterCall" the radio must still come back on,
// and not be left off by a power toggle that came while the power-off was on its way.
#include "../StopWorkers.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "control/Notifications.h"
#include "control/Workers.h"
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;
constexpr LPCWSTR kPhoneKey = L"System\\State\\Phone";

int countIn(const std::wstring& log, const std::wstring& text) {
    int n = 0;
    for (auto at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

LRESULT CALLBACK CallTestMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY_REQUEST) {
        OnNotifyRequest(hwnd, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class CallEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / "call-end";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        tessaro::device::setFolder(folder_);
        std::ofstream(folder_ / "air.conf") << "seek-step-ms 0\nstation 88.10 60 tone:440 A\n";
        ASSERT_TRUE(tessaro::device::ensureNewPhone());
        tessaro::kernel::setDebugCapture(true);
        g_TessaroSettings.GetInitSettings();
        g_TessaroSettings.SetResumePlaybackAfterCall(1);
        g_TessaroSettings.SetPlayInBackGround(0);
        g_TessaroSettings.SetEarjackStatus(1);
        g_FreqTrackbar.SetRange(static_cast<LONG>(g_TessaroSettings.GetMinFrequency()),
                                static_cast<LONG>(g_TessaroSettings.GetMaxFrequency()), 10);
        g_FreqTrackbar.SetPos(8810);
        WNDCLASSW wc{};
        wc.lpfnWndProc = CallTestMainProc;
        wc.lpszClassName = L"CallEndTestMain";
        RegisterClassW(&wc);
        main_ = CreateWindowExW(0, L"CallEndTestMain", L"FM Radio", 0, 0, 0, 240, 348, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(main_, nullptr);
        g_hMainWnd = main_;
        ASSERT_TRUE(StartWorkers(main_));
        workers_ = true;
    }
    void TearDown() override {
        if (workers_) control_test::stopWorkers();
        if (g_TessaroDrvInterface.IsRadioOn()) g_TessaroDrvInterface.TurnOff();
        g_hMainWnd = nullptr;
        g_dwActiveCallCnt = 0;
        g_bRadioOffByCall = 0;
        DestroyWindow(main_);
        tessaro::kernel::setDebugCapture(false);
        tessaro::device::setFolder({});
    }
    // Plays the notification thread: the phone writes "Status", the callback reads it.
    static void phoneStatus(DWORD dwStatus) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, L"Status", dwStatus), S_OK);
        RegistryNotifyCallStatus(nullptr, 0, nullptr, 0);
    }
    // Serves this (the UI) thread's queue until nothing is left for it or the worker.
    static void serveUntilSettled() {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            MSG m;
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&m);
                continue;
            }
            if (!g_bRadioOffPending) return;
            Sleep(1);
        }
    }

    std::filesystem::path folder_;
    HWND main_ = nullptr;
    bool workers_ = false;
};

TEST_F(CallEnd, ACallEndedBeforeThePowerOffWasDoneStillBringsTheRadioBack) {
    ASSERT_EQ(g_TessaroDrvInterface.TurnOn(g_TessaroSettings.GetRegion()), 1);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, L"Active Call Count", 1), S_OK);
    g_dwActiveCallCnt = 1;
    // Rounds, because how far the worker has got when the power-on is served varies.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int offs = countIn(tessaro::kernel::capturedDebugOutput(), L"CeTessaro - Turn Off, success");
        phoneStatus(0x10000);
        phoneStatus(0);  // ended before the UI thread saw the start
        serveUntilSettled();
        EXPECT_EQ(countIn(tessaro::kernel::capturedDebugOutput(), L"CeTessaro - Turn Off, success"), offs + 1)
            << "the call turned the radio off once";
        ASSERT_TRUE(g_TessaroDrvInterface.IsRadioOn()) << "and its end turned it on again";
        EXPECT_EQ(g_TessaroSettings.GetCallActive(), 0u);
    }
}

}  // namespace
