// The two workers against the real simulated tuner: the order in which the seek worker
// serves its events, and band scans that fill the channel list from the air.
#include "platform/base/SharedLogFile.h"
#include "StopWorkers.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "control/Workers.h"
#include "platform/base/DeviceFolder.h"
#include "platform/devices/Devices.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/phone/NewPhone.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Europe band: three stations, the weak spur, a step time that lets a test stop a scan
// while it runs.
const char* kAir =
    "seek-step-ms 1\n"
    "station 88.10 60 tone:440 A\n"
    "station 95.00 60 tone:550 B\n"
    "station 98.30 18 noise\n"
    "station 104.00 60 tone:660 C\n";

std::vector<DWORD> listFrequencies() {
    std::vector<DWORD> out;
    g_ChannelManager.ForEachChannel([&](const CHANNELINFO& c) { out.push_back(c.dwFrequency); });
    return out;
}

// The flush comes first so that lines still held in memory are in the file when it is read. A
// trace that is missing or empty gives an empty string, which lets callers poll this.
std::string traceText() {
    tessaro::base::flushSharedLog(tessaro::device::folder() / "FMR1.trace");
    std::ifstream in(tessaro::device::folder() / "FMR1.trace");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The workers start once for the whole suite, so radio, channel list and events carry over from
// test to test. SetUp brings them back to a known state: empty list, radio on, no finished scan
// pending.
class Workers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* base = std::getenv("TESSARO_DEVICE");
        std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / "workers";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        tessaro::device::setFolder(folder);
        std::ofstream(folder / "air.conf") << kAir;
        ASSERT_TRUE(tessaro::device::ensureNewPhone());
        g_TessaroSettings.SetSystemVolume();
        g_TessaroSettings.GetInitSettings();
        // The range comes from the settings, so they have to be loaded before this.
        g_FreqTrackbar.SetRange(static_cast<LONG>(g_TessaroSettings.GetMinFrequency()),
                                static_cast<LONG>(g_TessaroSettings.GetMaxFrequency()), 10);
        g_VolumeTrackbar.SetRange(0, 5, 1);
        g_VolumeTrackbar.SetPos(3);
        ASSERT_TRUE(StartWorkers(nullptr));
        // An auto-reset event shared by name. Nothing in these tests sets it; they only wait for
        // the scan's end to signal it.
        s_scanDone = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");
    }
    static void TearDownTestSuite() {
        // Also works after the last test has ended both workers: the handle of a finished thread
        // stays signalled, so these waits return at once.
        control_test::stopWorkers();
        CloseHandle(s_scanDone);
    }

    void SetUp() override {
        tessaro::kernel::setDebugCapture(true);
        tessaro::kernel::clearCapturedDebugOutput();
        g_ChannelManager.ClearChannelList();
        if (!g_TessaroDrvInterface.IsRadioOn()) {
            ASSERT_EQ(g_TessaroDrvInterface.TurnOn(1), 1);
        }
        // A signal left by an earlier scan would let the next scan() return before its own run had
        // finished.
        ResetEvent(s_scanDone);
    }
    void TearDown() override { tessaro::kernel::setDebugCapture(false); }

    // Starts a scan and waits for its end; false when it did not end in time.
    static bool scan(DWORD timeoutMs = 20000) {
        SetEvent(g_hSelfTuneStartEvent);
        // A successful wait uses up the signal, so each scan needs a new one.
        return WaitForSingleObject(s_scanDone, timeoutMs) == WAIT_OBJECT_0;
    }
    static bool logged(const std::wstring& text) {
        return tessaro::kernel::capturedDebugOutput().find(text) != std::wstring::npos;
    }
    // Only the sleeps are counted, 1000 of 5 ms by default, so the real wait can be somewhat
    // longer. SetUp clears the captured output, which keeps a line of an earlier test from
    // matching.
    static bool waitLogged(const std::wstring& text, int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            if (logged(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static inline HANDLE s_scanDone = nullptr;
};

TEST_F(Workers, ScanAddsTheAirsStationsSkipsTheSpurAndSelectsTheFirst) {
    ASSERT_TRUE(scan());
    EXPECT_EQ(listFrequencies(), (std::vector<DWORD>{8810, 9500, 10400}));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8810u);
    EXPECT_EQ(g_FreqTrackbar.GetPos(), 8810);
    // Shows that the scan did stop at 98.30 and turned it down for its signal of 18, rather than
    // never reaching it.
    EXPECT_TRUE(logged(L"Freq : [9830] RSSI : [18]"));
    EXPECT_FALSE(g_bScanning);
}

TEST_F(Workers, ScanKeepsPresetsAndAddsNothingTwice) {
    // 95.00 is also on the air, so the scan meets a frequency the list already holds: three
    // entries must result, not four, and the preset must still count as one.
    ASSERT_EQ(g_ChannelManager.AddChannel(TRUE, 1, 9500, L"mine"), 1);
    ASSERT_TRUE(scan());
    EXPECT_EQ(listFrequencies(), (std::vector<DWORD>{8810, 9500, 10400}));
    EXPECT_EQ(g_ChannelManager.m_dwPresetChannelCount.load(), 1u);
    EXPECT_EQ(g_ChannelManager.GetFrequenccy(1), 9500u);
}

TEST_F(Workers, StopDuringAStepEndsTheRunWhenTheStepReports) {
    SetEvent(g_hSelfTuneStartEvent);
    // With one station stored and two still to come, the stop lands in the middle of the run.
    ASSERT_TRUE(waitLogged(L"AddChannel OK"));
    SetEvent(g_hSelfTuneOffEvent);
    ASSERT_EQ(WaitForSingleObject(s_scanDone, 5000), WAIT_OBJECT_0);
    // Either line may appear, depending on where the worker was when the stop arrived.
    EXPECT_TRUE(logged(L"SelfTune is break;") || logged(L"SelfTuneOffEvent break;"));
    EXPECT_LT(listFrequencies().size(), 3u);
    EXPECT_GE(listFrequencies().size(), 1u);
    // The run's ending ran: the list is sorted and its first entry current.
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), listFrequencies().front());
}

TEST_F(Workers, ScanWithTheRadioOffEndsAtOnceInsteadOfWaitingForever) {
    ASSERT_EQ(g_TessaroDrvInterface.TurnOff(), 1);
    // The end must be signalled even though no seek can succeed; the short limit makes a hanging
    // worker fail here.
    ASSERT_TRUE(scan(3000));
    EXPECT_TRUE(listFrequencies().empty());
    EXPECT_TRUE(logged(L"if ( g_dwSeekedFreq == 0 )"));
}

TEST_F(Workers, PowerOffIsServedBeforeAPowerOnSignalledWithIt) {
    // Keep the worker busy in a seek, signal on then off, end the seek: the worker then
    // finds both signalled and serves the lower index, power-off, first.
    tessaro::base::flushSharedLog(tessaro::device::folder() / "FMR1.trace");
    // Empties the trace after the flush, so a POWER_ON from before this test cannot be mistaken
    // for the one awaited below.
    std::ofstream(tessaro::device::folder() / "FMR1.trace", std::ios::trunc).close();
    ResetEvent(g_hAutoSeekDoneEvent);
    SetEvent(g_hSeekUpEvent);
    // Gives the worker time to enter the seek; otherwise it could find the power events before it
    // is busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(g_hRadioOnEvent);
    SetEvent(g_hRadioOffEvent);
    g_TessaroDrvInterface.Cancel();
    std::string trace;
    // Power-on is expected last, so once it shows up the power-off should already be in the trace.
    for (int waited = 0; waited < 5000 && trace.find("POWER_ON") == std::string::npos; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        trace = traceText();
    }
    const std::size_t off = trace.find("POWER_OFF");
    const std::size_t on = trace.find("POWER_ON");
    ASSERT_NE(off, std::string::npos) << trace;
    ASSERT_NE(on, std::string::npos) << trace;
    // A missing SEEK fails here too, since npos is larger than any position.
    EXPECT_LT(trace.find("SEEK"), off) << trace;
    EXPECT_LT(off, on) << trace;
    EXPECT_TRUE(g_TessaroDrvInterface.IsRadioOn());
}

// Kept last: it ends both workers the way the main window's destruction does, in the
// middle of a scan.
TEST_F(Workers, ShutdownEndsARunningScanAndBothWorkers) {
    SetEvent(g_hSelfTuneStartEvent);
    ASSERT_TRUE(waitLogged(L"AddChannel OK"));
    // Both are signalled together, and the radio must be off once the thread has ended, so the
    // power-off has to be served before the exit.
    SetEvent(g_hRadioOffEvent);
    SetEvent(g_hRadioThreadExitEvent);
    ASSERT_EQ(WaitForSingleObject(g_hRadioThread, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(g_TessaroDrvInterface.IsRadioOn());
    ResetEvent(g_hAutoSeekDoneEvent);
    SetEvent(g_hSelfTuneOffEvent);
    // Withdraws a start that is still pending, so that no new scan begins after the stop.
    ResetEvent(g_hSelfTuneStartEvent);
    HANDLE hExit = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
    SetEvent(hExit);
    EXPECT_EQ(WaitForSingleObject(g_hSelfTuneThread, 5000), WAIT_OBJECT_0);
    // Closed only after the wait, so the named event and its signal last until the worker has seen
    // them.
    CloseHandle(hExit);
    EXPECT_TRUE(logged(L"ChannelWnd Exit Thread"));
}

}  // namespace
