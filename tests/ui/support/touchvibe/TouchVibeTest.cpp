// Touch vibration over the haptics stand-in and the device's registry.
#include "app/state/TouchVibe.h"
#include "platform/immvibe/ImmVibeStandIn.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tessaro::immvibe::Call;

// Gives the address of the resource's bytes in the running program, or null if it is missing.
// Tests compare this address with the one the haptics state reports, to tell which effect set is
// playing.
const VibeUInt8* effectSet(UINT id) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    return res ? static_cast<const VibeUInt8*>(LockResource(LoadResource(nullptr, res))) : nullptr;
}

// An empty optional deletes the value, so a test can tell a missing setting from one that holds 0.
// The result of the delete is ignored because the value may not exist.
void setValue(const wchar_t* name, std::optional<DWORD> value) {
    if (value) {
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, TOUCHVIBE_KEY, name, *value)));
    } else {
        RegistryDeleteValue(HKEY_CURRENT_USER, TOUCHVIBE_KEY, name);
    }
}

// The call log only grows until reset(), so a test notes its size first and then compares just the
// kinds of call made after that point.
std::vector<Call> callsSince(std::size_t first) {
    const auto calls = tessaro::immvibe::state().calls;
    std::vector<Call> kinds;
    for (std::size_t i = first; i < calls.size(); ++i) {
        kinds.push_back(calls[i].call);
    }
    return kinds;
}

class TouchVibe : public ::testing::Test {
protected:
    void SetUp() override {
        tessaro::immvibe::reset();
        // The application's own globals are reset together with the haptics state. If g_bVibeOpen
        // stayed true, InitTouchVibe() would take the device for open and do nothing.
        g_bVibeOpen = false;
        g_hVibeDevice = VIBE_INVALID_DEVICE_HANDLE_VALUE;
        tessaro::kernel::setDebugCapture(true);
        tessaro::kernel::clearCapturedDebugOutput();
        // Each test starts with vibration on and the weakest strength, whatever the previous test
        // left in the registry.
        setValue(TOUCHVIBE_VALUE, 1);
        setValue(TOUCHVIBESTRENGTH_VALUE, 0);
    }
    void TearDown() override {
        CloseTouchVibe();
        tessaro::kernel::setDebugCapture(false);
    }
};

TEST_F(TouchVibe, OpeningInitialisesOnceWithPriority) {
    InitTouchVibe();
    InitTouchVibe();  // already open: nothing more
    const auto state = tessaro::immvibe::state();
    // Two calls to InitTouchVibe() leave a single set of three calls, in the order the device
    // needs: the priority can be set only on an open device.
    EXPECT_EQ(callsSince(0), (std::vector<Call>{Call::Initialize, Call::OpenDevice, Call::SetProperty}));
    EXPECT_EQ(state.calls[0].value, 0x02000044);
    EXPECT_EQ(state.devicesOpen, 1);
    EXPECT_EQ(state.priority, 10);
    EXPECT_TRUE(g_bVibeOpen);
    EXPECT_NE(g_hVibeDevice, VIBE_INVALID_DEVICE_HANDLE_VALUE);

    CloseTouchVibe();
    EXPECT_FALSE(g_bVibeOpen);
    EXPECT_EQ(g_hVibeDevice, VIBE_INVALID_DEVICE_HANDLE_VALUE);
    EXPECT_EQ(tessaro::immvibe::state().devicesOpen, 0);
    EXPECT_FALSE(tessaro::immvibe::state().initialized);
}

TEST_F(TouchVibe, StrengthStepsMapToDeviceStrength) {
    InitTouchVibe();
    struct Case {
        std::optional<DWORD> step;
        VibeInt32 strength;
    };
    // Strength is 2000 * (step + 1), held at 10000 from step 4 on, so step 2 gives 6000. The
    // largest DWORD checks that the limit holds where adding 1 would wrap round to 0. A missing
    // value acts like step 0.
    const Case cases[] = {{0, 2000}, {1, 4000}, {2, 6000}, {3, 8000}, {4, 10000}, {7, 10000},
                          {0xFFFFFFFFu, 10000}, {std::nullopt, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step ? static_cast<long>(*c.step) : -1L);
        setValue(TOUCHVIBESTRENGTH_VALUE, c.step);
        tessaro::kernel::clearCapturedDebugOutput();
        // The counter runs on through all the cases, so each one is checked against its value just
        // before the touch.
        const int played = tessaro::immvibe::state().effectsPlayed;
        PlayTouchPressVibe();
        const auto state = tessaro::immvibe::state();
        EXPECT_EQ(state.strength, c.strength);
        EXPECT_EQ(state.effectsPlayed, played + 1);
        EXPECT_EQ(state.playing, effectSet(IDR_VIBE_PRESS));
        EXPECT_EQ(state.calls.back().value, 0);  // effect 0, the timeline
        EXPECT_EQ(tessaro::kernel::capturedDebugOutput(),
                  c.step ? L"" : L"RegistryGetDWORD(TOUCHVIBESTRENGTH_VALUE) FAILED \r\n");
    }
}

TEST_F(TouchVibe, SwitchedOffOrMissingSilencesEveryTouchWithALogLine) {
    InitTouchVibe();
    struct Case {
        std::optional<DWORD> on;
        const wchar_t* line;
    };
    // The line says FAILED in both cases, and hr tells them apart: 0x0 means the value was read
    // and is 0, while 0x80070002 is the Win32 "file not found" error as an HRESULT, for a value
    // that does not exist.
    const Case cases[] = {
        {0, L"RegistryGetDWORD(TOUCHVIBE_VALUE) FAILED hr = 0x0, dwTouchVibOn = 0 \r\n"},
        {std::nullopt, L"RegistryGetDWORD(TOUCHVIBE_VALUE) FAILED hr = 0x80070002, dwTouchVibOn = 0 \r\n"},
    };
    for (const Case& c : cases) {
        setValue(TOUCHVIBE_VALUE, c.on);
        tessaro::kernel::clearCapturedDebugOutput();
        const std::size_t before = tessaro::immvibe::state().calls.size();
        PlayTouchPressVibe();
        PlayTouchReleaseVibe();
        EXPECT_EQ(callsSince(before), std::vector<Call>{});  // not even the strength is set
        // Press and release each write the line, so it appears twice.
        EXPECT_EQ(tessaro::kernel::capturedDebugOutput(), std::wstring(c.line) + c.line);
    }
    EXPECT_EQ(tessaro::immvibe::state().effectsPlayed, 0);
}

TEST_F(TouchVibe, SettingsAreReadBeforeEveryEffect) {
    InitTouchVibe();
    setValue(TOUCHVIBESTRENGTH_VALUE, 2);
    PlayTouchPressVibe();
    EXPECT_EQ(tessaro::immvibe::state().strength, 6000);

    setValue(TOUCHVIBESTRENGTH_VALUE, 3);  // the control panel changes it between touches
    PlayTouchReleaseVibe();
    EXPECT_EQ(tessaro::immvibe::state().strength, 8000);

    setValue(TOUCHVIBE_VALUE, 0);
    PlayTouchPressVibe();
    // The two effects are the press and the release above; the press made while switched off added
    // none.
    EXPECT_EQ(tessaro::immvibe::state().effectsPlayed, 2);

    setValue(TOUCHVIBE_VALUE, 5);  // any nonzero value means on
    PlayTouchPressVibe();
    EXPECT_EQ(tessaro::immvibe::state().effectsPlayed, 3);
}

TEST_F(TouchVibe, ReleaseRightAfterPressCutsThePressShort) {
    InitTouchVibe();
    const std::size_t before = tessaro::immvibe::state().calls.size();
    PlayTouchPressVibe();
    EXPECT_EQ(tessaro::immvibe::state().playing, effectSet(IDR_VIBE_PRESS));
    PlayTouchReleaseVibe();
    const auto state = tessaro::immvibe::state();
    // Each touch sets the strength, stops whatever is playing and then plays. The stop before the
    // second Play is what ends the press effect early.
    EXPECT_EQ(callsSince(before), (std::vector<Call>{Call::SetProperty, Call::StopAll, Call::Play,
                                                     Call::SetProperty, Call::StopAll, Call::Play}));
    EXPECT_EQ(state.playing, effectSet(IDR_VIBE_RELEASE));
    EXPECT_EQ(state.calls.back().effectSet, effectSet(IDR_VIBE_RELEASE));
    EXPECT_EQ(state.calls.back().status, VIBE_S_SUCCESS);
    EXPECT_NE(g_hVibeEffect, VIBE_INVALID_EFFECT_HANDLE_VALUE);
}

TEST_F(TouchVibe, EffectSetsAreTwoDistinct68ByteResources) {
    const VibeUInt8* press = effectSet(IDR_VIBE_PRESS);
    const VibeUInt8* release = effectSet(IDR_VIBE_RELEASE);
    ASSERT_NE(press, nullptr);
    ASSERT_NE(release, nullptr);
    // Both sizes are pinned because the loop below reads 68 bytes from each pointer.
    EXPECT_EQ(SizeofResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_VIBE_PRESS), RT_RCDATA)), 68u);
    EXPECT_EQ(SizeofResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_VIBE_RELEASE), RT_RCDATA)), 68u);
    int differing = 0;
    for (int i = 0; i < 68; ++i) {
        differing += press[i] != release[i];
    }
    // The sets are nearly the same, so a mix-up of the two resources would be hard to notice
    // without this count.
    EXPECT_EQ(differing, 2);
}

TEST_F(TouchVibe, AfterClosingTouchesReadTheRegistryButVibrateNothing) {
    InitTouchVibe();
    CloseTouchVibe();
    const std::size_t before = tessaro::immvibe::state().calls.size();
    PlayTouchPressVibe();
    auto state = tessaro::immvibe::state();
    // Playing has no check of its own for an open device: all three calls are still made, Play
    // answers with the "not initialized" status, and the effect count stays at 0.
    EXPECT_EQ(callsSince(before), (std::vector<Call>{Call::SetProperty, Call::StopAll, Call::Play}));
    EXPECT_EQ(state.calls.back().status, VIBE_E_NOT_INITIALIZED);
    EXPECT_EQ(state.effectsPlayed, 0);
    EXPECT_EQ(state.playing, nullptr);

    // With the switch off the log line must still appear, which shows that the setting is read
    // even when the device is closed.
    setValue(TOUCHVIBE_VALUE, 0);
    tessaro::kernel::clearCapturedDebugOutput();
    PlayTouchReleaseVibe();
    EXPECT_NE(tessaro::kernel::capturedDebugOutput().find(L"TOUCHVIBE_VALUE"), std::wstring::npos);

    // Never opened at all: the same, and nothing crashes.
    tessaro::immvibe::reset();
    // Switched on again, because with the value at 0 the touch would end before it reached the
    // haptics calls and the unopened device would not be tried.
    setValue(TOUCHVIBE_VALUE, 1);
    PlayTouchPressVibe();
    EXPECT_EQ(tessaro::immvibe::state().effectsPlayed, 0);
}

}  // namespace
