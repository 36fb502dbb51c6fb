// The haptics stand-in answers as the library would and records what it was asked.
#include "platform/immvibe/ImmVibe.h"
#include "platform/immvibe/ImmVibeStandIn.h"

#include <gtest/gtest.h>

namespace {

// Drives the haptics calls in the order a client would: initialize, open the device, set
// properties, play, stop, close, terminate. Each step checks the returned status, and the recorded
// state is then read to see what took effect. That state outlives a single test, so the fixture
// resets it before each one. Calls made out of order are part of the checks.
class ImmVibe : public ::testing::Test {
protected:
    void SetUp() override { tessaro::immvibe::reset(); }
};

const VibeUInt8 kSet[68] = {1};

TEST_F(ImmVibe, DeviceLifecycleAndRecords) {
    VibeInt32 device = VIBE_INVALID_DEVICE_HANDLE_VALUE;
    EXPECT_EQ(ImmVibeOpenDevice(0, &device), VIBE_E_NOT_INITIALIZED);
    EXPECT_EQ(ImmVibeInitialize(VIBE_CURRENT_VERSION_NUMBER), VIBE_S_SUCCESS);
    EXPECT_EQ(ImmVibeInitialize(VIBE_CURRENT_VERSION_NUMBER), VIBE_E_ALREADY_INITIALIZED);
    EXPECT_EQ(ImmVibeOpenDevice(1, &device), VIBE_E_INVALID_ARGUMENT);  // one device only
    EXPECT_EQ(ImmVibeOpenDevice(0, &device), VIBE_S_SUCCESS);
    EXPECT_EQ(tessaro::immvibe::state().devicesOpen, 1);

    EXPECT_EQ(ImmVibeSetDevicePropertyInt32(device, VIBE_DEVPROPTYPE_STRENGTH, 6000), VIBE_S_SUCCESS);
    EXPECT_EQ(ImmVibeSetDevicePropertyInt32(device, VIBE_DEVPROPTYPE_STRENGTH, 10001), VIBE_E_INVALID_ARGUMENT);
    EXPECT_EQ(ImmVibeSetDevicePropertyInt32(device, VIBE_DEVPROPTYPE_PRIORITY, 10), VIBE_S_SUCCESS);
    VibeInt32 effect = VIBE_INVALID_EFFECT_HANDLE_VALUE;
    EXPECT_EQ(ImmVibePlayIVTEffect(device, kSet, 0, &effect), VIBE_S_SUCCESS);
    EXPECT_NE(effect, VIBE_INVALID_EFFECT_HANDLE_VALUE);
    EXPECT_EQ(ImmVibePlayIVTEffect(device, nullptr, 0, &effect), VIBE_E_INVALID_ARGUMENT);
    // A handle that was not handed out is refused even though a device is open.
    EXPECT_EQ(ImmVibePlayIVTEffect(device + 1, kSet, 0, &effect), VIBE_E_INVALID_ARGUMENT);

    // A copy taken here, so the later stop and close do not change what is compared below.
    auto state = tessaro::immvibe::state();
    EXPECT_EQ(state.strength, 6000);  // the refused value did not stick
    EXPECT_EQ(state.priority, 10);
    EXPECT_EQ(state.effectsPlayed, 1);
    EXPECT_EQ(state.playing, kSet);
    // Refused calls are recorded too: five up to the successful open, three property calls and
    // three play calls make 11. The last is the play on the wrong handle.
    EXPECT_EQ(state.calls.size(), 11u);
    EXPECT_EQ(state.calls.back().status, VIBE_E_INVALID_ARGUMENT);

    EXPECT_EQ(ImmVibeStopAllPlayingEffects(device), VIBE_S_SUCCESS);
    EXPECT_EQ(tessaro::immvibe::state().playing, nullptr);
    EXPECT_EQ(ImmVibeCloseDevice(device), VIBE_S_SUCCESS);
    EXPECT_EQ(ImmVibeCloseDevice(device), VIBE_E_INVALID_ARGUMENT);
    // Still initialized here, so a closed handle is a bad argument; after the terminate below the
    // same kind of call reports not initialized instead.
    EXPECT_EQ(ImmVibePlayIVTEffect(device, kSet, 0, &effect), VIBE_E_INVALID_ARGUMENT);
    EXPECT_EQ(ImmVibeTerminate(), VIBE_S_SUCCESS);
    EXPECT_EQ(ImmVibeTerminate(), VIBE_E_NOT_INITIALIZED);
    EXPECT_EQ(ImmVibeStopAllPlayingEffects(device), VIBE_E_NOT_INITIALIZED);
    EXPECT_EQ(tessaro::immvibe::state().effectsPlayed, 1);
}

TEST_F(ImmVibe, TerminateClosesWhatIsOpenAndAWrongVersionIsRefused) {
    EXPECT_EQ(ImmVibeInitialize(0x01000000), VIBE_E_INVALID_ARGUMENT);
    ASSERT_EQ(ImmVibeInitialize(VIBE_CURRENT_VERSION_NUMBER), VIBE_S_SUCCESS);
    VibeInt32 device = VIBE_INVALID_DEVICE_HANDLE_VALUE;
    ASSERT_EQ(ImmVibeOpenDevice(0, &device), VIBE_S_SUCCESS);
    VibeInt32 effect = 0;
    ASSERT_EQ(ImmVibePlayIVTEffect(device, kSet, 0, &effect), VIBE_S_SUCCESS);
    EXPECT_EQ(ImmVibeTerminate(), VIBE_S_SUCCESS);
    const auto state = tessaro::immvibe::state();
    EXPECT_EQ(state.devicesOpen, 0);
    EXPECT_EQ(state.playing, nullptr);
    // A new start works again and hands out a fresh handle.
    ASSERT_EQ(ImmVibeInitialize(VIBE_CURRENT_VERSION_NUMBER), VIBE_S_SUCCESS);
    VibeInt32 again = VIBE_INVALID_DEVICE_HANDLE_VALUE;
    ASSERT_EQ(ImmVibeOpenDevice(0, &again), VIBE_S_SUCCESS);
    // The old handle must stay dead although a device is open again, which holds only if the
    // second open returned a different value.
    EXPECT_EQ(ImmVibeSetDevicePropertyInt32(device, VIBE_DEVPROPTYPE_STRENGTH, 2000), VIBE_E_INVALID_ARGUMENT);
}

}  // namespace
