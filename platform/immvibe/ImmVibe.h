// The haptics library calls the radio's touch vibration uses. There is no vibration motor
// here: the calls check their arguments and the device state as the library would, keep
// a record of what was asked (ImmVibeStandIn.h) and do nothing else.
#pragma once

#include <cstdint>

using VibeInt32 = std::int32_t;
using VibeUInt8 = std::uint8_t;
using VibeStatus = std::int32_t;

#define VIBE_S_SUCCESS 0
#define VIBE_E_ALREADY_INITIALIZED (-1)
#define VIBE_E_NOT_INITIALIZED (-2)
#define VIBE_E_INVALID_ARGUMENT (-3)
#define VIBE_E_FAIL (-4)
#define VIBE_SUCCEEDED(n) ((n) >= 0)
#define VIBE_FAILED(n) ((n) < 0)

#define VIBE_INVALID_DEVICE_HANDLE_VALUE (-1)
#define VIBE_INVALID_EFFECT_HANDLE_VALUE (-1)

// Device properties.
#define VIBE_DEVPROPTYPE_PRIORITY 1
#define VIBE_DEVPROPTYPE_STRENGTH 3

// The API version the radio is built against.
#define VIBE_CURRENT_VERSION_NUMBER 0x02000044

VibeStatus ImmVibeInitialize(VibeInt32 nVersion);
VibeStatus ImmVibeTerminate();
// One device, index 0.
VibeStatus ImmVibeOpenDevice(VibeInt32 nDeviceIndex, VibeInt32* phDeviceHandle);
VibeStatus ImmVibeCloseDevice(VibeInt32 hDeviceHandle);
VibeStatus ImmVibeSetDevicePropertyInt32(VibeInt32 hDeviceHandle, VibeInt32 nDevicePropertyType,
                                         VibeInt32 nDevicePropertyValue);
VibeStatus ImmVibeStopAllPlayingEffects(VibeInt32 hDeviceHandle);
// pIVT: an effect set in the vendor's IVT format, not read here; nEffectIndex: which
// effect of the set to play.
VibeStatus ImmVibePlayIVTEffect(VibeInt32 hDeviceHandle, const VibeUInt8* pIVT, VibeInt32 nEffectIndex,
                                VibeInt32* phEffectHandle);
