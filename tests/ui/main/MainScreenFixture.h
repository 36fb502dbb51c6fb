// A main screen in a known state for a test: a fresh device folder, the Europe band,
// an empty channel list, the worker events the screen signals, the controls laid out for
// portrait, and the screen state as after start-up.
#pragma once

#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainScreenState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mainscreen {

// The station name test depends on SetRDSName() picking up the name that setRDSName() stores under
// this key.
inline constexpr LPCWSTR kRDSKey = L"System\\State\\Velmora\\Tessaro\\RDS";

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        // Each test gets a folder named after itself, so tests running side by side do not share
        // files. A slash in a parameterised test's name would create nested folders, hence the
        // replacement above.
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The folder is switched before the region and channel calls, so that anything they store
        // lands in this test's own folder.
        tessaro::device::setFolder(folder_);
        std::filesystem::create_directories(folder_ / "fs" / "Windows");

        g_TessaroSettings.SetRegion(1);
        g_ChannelManager.ClearChannelList();
        // Index -1 means that no list entry is current; the radio stands at 90.00 MHz.
        g_ChannelManager.SetCurrentChannel(-1, 9000);
        // Auto-reset and initially unsignalled. signalled() relies on the auto-reset: its
        // successful wait consumes the signal.
        for (auto* event : events()) event->store(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        // Manual-reset and initially signalled, so a wait for the end of a seek returns at once
        // until some code resets the event.
        g_hAutoSeekDoneEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);

        // The mode is set before the layout calls, which place the controls for the current
        // orientation.
        g_nDisplayMode = 0;
        SetupTrackbars();
        LayoutMainButtons();
        ClearButtonFlags();
        RefreshPresetButtons();
        g_bDeleteFavoriteMode = 0;
        g_bShowVolumeBar = g_bVolumeUpHeld = g_bVolumeDownHeld = FALSE;
        g_bPenDown = g_bSweepStarted = FALSE;
        g_nLeftKeyCount = g_nRightKeyCount = 0;
        g_nAnimationFrame = 0;
    }
    void TearDown() override {
        for (auto* event : events())
            if (HANDLE h = event->exchange(nullptr)) CloseHandle(h);
        // The exchange takes the handle and leaves null in one step, so it is closed once and
        // later readers do not pick up a closed handle.
        if (HANDLE h = g_hAutoSeekDoneEvent.exchange(nullptr)) CloseHandle(h);
        tessaro::device::setFolder({});
    }

    // SetUp and TearDown both walk this list, so an event added here is created and closed without
    // further changes. g_hAutoSeekDoneEvent is kept apart because it is created with other flags.
    static std::array<std::atomic<HANDLE>*, 6> events() {
        return {&g_hRadioOffEvent, &g_hRadioOnEvent, &g_hTuneEvent, &g_hVolumeEvent, &g_hSeekUpEvent, &g_hSeekDownEvent};
    }
    // True once: the event was signalled since the last look.
    static bool signalled(std::atomic<HANDLE>& event) { return WaitForSingleObject(event.load(), 0) == WAIT_OBJECT_0; }

    static void setRDSName(LPCWSTR pszName) {
        // A failure returns from this helper only; the calling test carries on.
        ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kRDSKey, L"PSName", pszName)));
        g_TessaroSettings.SetRDSName();
    }
    // Adds a channel; nPreset 0 for a plain list channel.
    static void addChannel(DWORD dwFrequency, int nPreset, LPCWSTR pszNote) {
        ASSERT_EQ(g_ChannelManager.AddChannel(nPreset != 0, nPreset, dwFrequency, pszNote), 1);
    }
    static CHANNELINFO channelAt(DWORD dwFrequency) {
        // Stays zeroed when the frequency is not in the list, so a missing channel reads as all
        // zeros.
        CHANNELINFO info{};
        int i = g_ChannelManager.IsInChannelList(dwFrequency);
        if (i >= 0) g_ChannelManager.GetChannel(i, &info);
        return info;
    }

    std::filesystem::path folder_;
};

}  // namespace mainscreen
