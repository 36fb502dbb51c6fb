// What the haptics stand-in was asked, for tests.
#pragma once

#include "platform/immvibe/ImmVibe.h"

#include <vector>

namespace tessaro::immvibe {

enum class Call { Initialize, Terminate, OpenDevice, CloseDevice, SetProperty, StopAll, Play };

// One call as it was made, with its answer.
struct CallRecord {
    Call call;
    VibeInt32 device = VIBE_INVALID_DEVICE_HANDLE_VALUE;
    VibeInt32 property = 0;  // SetProperty
    VibeInt32 value = 0;     // SetProperty: the value; Play: the effect index; Initialize: the version
    const VibeUInt8* effectSet = nullptr;  // Play
    VibeStatus status = VIBE_S_SUCCESS;
};

struct State {
    bool initialized = false;
    int devicesOpen = 0;
    int effectsPlayed = 0;         // successful plays only
    VibeInt32 strength = -1;       // last strength set successfully; -1 before any
    VibeInt32 priority = -1;       // last priority set successfully; -1 before any
    const VibeUInt8* playing = nullptr;  // the effect set playing now (until stopped or closed)
    std::vector<CallRecord> calls;       // every call, in order
};

State state();
// Forgets everything: library not initialized, no device open, no calls.
void reset();

}  // namespace tessaro::immvibe
