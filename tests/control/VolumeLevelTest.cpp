// The volume level handed to the tuner: trackbar position × system volume, truncated,
// with the faint-but-not-silent lift of power-on.
#include "control/RadioPower.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// The settings' factor for the control panel's 0..0xFFFF volume word.
const float kFactor = std::bit_cast<float>(0x38A000A0u);

struct Case {
    float fVolume;
    float fSystem;
    BOOL bLift;
    DWORD dwLevel;
};

TEST(VolumeLevel, ProductTruncatedAndFaintLiftedOnPowerOn) {
    const Case cases[] = {
        {0, 5.0f, TRUE, 0},                       // muted stays muted
        {1, 0x3000 * kFactor, TRUE, 30},          // 0 < p < 1 on power-on: 30 (the tuner gets 35)
        {1, 0x3000 * kFactor, FALSE, 0},          // the same product elsewhere: 0
        {5, 5.0f, TRUE, 25},                      // loudest bar, loudest system
        {20, 0xFFFF * kFactor, FALSE, 100},       // start-up's stored 20 at full volume
        {3, 1.9999f, FALSE, 5},                   // truncated, not rounded
        {2, 0.0f, TRUE, 0},                       // system volume at 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetVolumeLevel(c.fVolume, c.fSystem, c.bLift), c.dwLevel)
            << c.fVolume << " x " << c.fSystem << (c.bLift ? " (power-on)" : "");
    }
}

}  // namespace
