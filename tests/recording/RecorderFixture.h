// A recorder on a fresh phone: its own device folder, the virtual clock, and a main
// window on the test's thread that hands its timers and the stop requests made off the
// UI thread to the recorder, and keeps the warnings posted to it.
#pragma once

#include "app/state/ControlGlobals.h"
#include "app/state/NotifyRequests.h"
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "recording/Recorder.h"
#include "settings/TessaroSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace recording_test {

inline constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";

// Holds the wParam of each WM_CHANGE_EARJACK the window received. It outlives a single test, so
// SetUp empties it.
inline std::vector<WPARAM>& warnings() {
    static std::vector<WPARAM> posted;
    return posted;
}

inline LRESULT CALLBACK TestMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        OnRecordingTimer(hwnd, static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_NOTIFY_REQUEST:
        if (wParam == NOTIFY_RECORD_STOP) StopRecordingIfRunning();
        return 0;
    case WM_CHANGE_EARJACK:
        warnings().push_back(wParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets a folder named after its suite and itself, so tests do not see each
        // other's files. The environment variable moves the base elsewhere.
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") /
                  (std::string(info->test_suite_name()) + "." + info->name());
        // Removes what an earlier run left, since old recordings or registry values would change
        // the results.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Must come before ensureNewPhone, which takes no argument and works on the folder set
        // here.
        tessaro::device::setFolder(folder_);
        ASSERT_TRUE(tessaro::device::ensureNewPhone());
        tessaro::kernel::setDebugCapture(true);
        // Started before the window and its timers exist, so that those timers are measured on
        // this clock.
        clock_.emplace();
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestMainProc;
        wc.lpszClassName = TESSARO_CLASS_NAME;
        // The class stays registered for the whole process, so from the second test on this call
        // finds it already there. The check on the window below is the one that counts.
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, TESSARO_CLASS_NAME, L"FM Radio", 0, 0, 0, 240, 348, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(hwnd_, nullptr);
        g_hMainWnd = hwnd_;
        // The recorder's state is global and survives a test, so each test puts it back to idle
        // itself.
        g_Recording.nRecordingStatus = 0;
        g_Recording.dwElapsedSeconds = 0;
        warnings().clear();
        g_TessaroSettings.SetRecordLocation(0);
    }
    void TearDown() override {
        // Status 2 is recording, and only then does this call stop it. The stop leaves status 3,
        // which returns to 0 once its timer has run for 1000 ms. The limit of five rounds keeps a
        // stuck recorder from hanging the run.
        if (g_Recording.nRecordingStatus == 2) RecordOnOff();
        for (int i = 0; i < 5 && g_Recording.nRecordingStatus != 0; ++i) advance(1000);
        tessaro::files::setStorageFull(false);
        g_hMainWnd = nullptr;
        DestroyWindow(hwnd_);
        // Clears what the destruction left in the queue while the virtual clock is still in place.
        pump();
        clock_.reset();
        tessaro::kernel::setDebugCapture(false);
        tessaro::device::setFolder({});
    }

    static void pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // Moves the phone's clock on in steps (a late message loop gets one timer message
    // per timer, not a backlog) and handles what came due.
    static void advance(std::uint64_t ms, std::uint64_t step = 100) {
        for (std::uint64_t done = 0; done < ms; done += step) {
            // The last step is cut to what remains: advance(250) moves the clock by 100, 100 and
            // 50 ms.
            tessaro::kernel::advanceVirtualClock(std::min(step, ms - done));
            pump();
        }
    }
    static DWORD hklm(LPCWSTR key, LPCWSTR value) {
        DWORD data = 0xDEADBEEFu;
        // A failed read gives the same pattern, which tests compare against to show that a value
        // was never written.
        if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, value, &data))) return 0xDEADBEEFu;
        return data;
    }
    static void setHKLM(LPCWSTR key, LPCWSTR value, DWORD data) {
        // A failed assertion leaves only this helper; the test is marked as failed but goes on.
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, value, data)));
    }
    std::filesystem::path recordFolder() const { return folder_ / "fs" / "My Documents" / "FM Radio"; }
    static int logCount(const std::wstring& text) {
        const std::wstring log = tessaro::kernel::capturedDebugOutput();
        int n = 0;
        // Moves on by one character after a match, so overlapping matches count too.
        for (auto at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    // Answers (OK) every warning box the program shows while fn runs on this thread.
    template <typename Fn>
    int answeringBoxes(Fn fn) {
        std::atomic<bool> done{false};
        std::atomic<int> answered{0};
        // Each box is answered once, by a post: a send to a box that is just closing would
        // wait for ever once this thread has stopped serving messages to join the answerer.
        std::thread answerer([&] {
            HWND answeredBox = nullptr;
            while (!done) {
                HWND box = FindWindowW(L"Dialog", L"FM Radio");
                if (box && box != answeredBox && PostMessageW(box, WM_COMMAND, IDOK, 0)) {
                    answeredBox = box;
                    ++answered;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        fn();
        done = true;
        answerer.join();
        return answered;
    }

    std::filesystem::path folder_;
    // Optional, so that the clock can start partway through SetUp and end in TearDown, not with
    // the fixture object.
    std::optional<tessaro::kernel::ScopedVirtualClock> clock_;
    HWND hwnd_ = nullptr;
};

}  // namespace recording_test
