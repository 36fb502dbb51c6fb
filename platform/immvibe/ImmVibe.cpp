/*
 * Keeps the haptics library's state in memory and answers its calls from that. Each ImmVibe
 * function takes the one lock, works out a status, changes the state only on success, and appends
 * a record of the call, refused calls included. A client has to initialize, then open a device,
 * before the calls that take a device handle succeed. The state and reset functions let other code
 * read or clear what has been gathered.
 */
#include "platform/immvibe/ImmVibe.h"
#include "platform/immvibe/ImmVibeStandIn.h"

#include <mutex>
#include <set>

namespace tessaro::immvibe {
namespace {

// The mutex guards all the other members. openDevices decides which handles are valid;
// state.devicesOpen repeats its size for readers and must be updated with it.
struct Library {
    std::mutex mutex;
    State state;
    std::set<VibeInt32> openDevices;
    // Neither terminating nor resetting winds the counters back, so an old handle is not issued
    // again soon: open gives 1, reset, open gives 2, and a call on 1 is still refused.
    VibeInt32 nextDevice = 1;
    VibeInt32 nextEffect = 1;
};

Library& library() {
    static Library instance;
    return instance;
}

// Expects the caller to hold the lock. Returning the status lets every call end by recording
// exactly what it answers.
VibeStatus record(Library& lib, CallRecord call) {
    lib.state.calls.push_back(call);
    return call.status;
}

// The status a call on `device` gets before it does anything.
VibeStatus deviceStatus(const Library& lib, VibeInt32 device) {
    // Tested before the handle, so after a terminate an old handle yields VIBE_E_NOT_INITIALIZED
    // rather than VIBE_E_INVALID_ARGUMENT.
    if (!lib.state.initialized) {
        return VIBE_E_NOT_INITIALIZED;
    }
    return lib.openDevices.contains(device) ? VIBE_S_SUCCESS : VIBE_E_INVALID_ARGUMENT;
}

}  // namespace

// Returns a copy made under the lock, so the caller can examine it while other threads go on
// making calls.
State state() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    return lib.state;
}

// Also forgets the call records and leaves the library uninitialized, so the next user has to
// initialize again.
void reset() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.state = State{};
    lib.openDevices.clear();
}

}  // namespace tessaro::immvibe

using namespace tessaro::immvibe;

VibeStatus ImmVibeInitialize(VibeInt32 nVersion) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::Initialize};
    call.value = nVersion;
    // Only version 2 of the interface is offered.
    if (lib.state.initialized) {
        // This test comes first, so a second initialize gets this status whatever version it asks
        // for.
        call.status = VIBE_E_ALREADY_INITIALIZED;
    } else if ((static_cast<std::uint32_t>(nVersion) >> 24) != 2) {
        // The top byte is the major version: 0x02000044 >> 24 is 2 and passes. The unsigned cast
        // keeps a negative number from being shifted with its sign.
        call.status = VIBE_E_INVALID_ARGUMENT;
    } else {
        lib.state.initialized = true;
    }
    return record(lib, call);
}

VibeStatus ImmVibeTerminate() {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::Terminate};
    if (!lib.state.initialized) {
        call.status = VIBE_E_NOT_INITIALIZED;
    } else {
        // Terminating closes whatever is still open.
        lib.state.initialized = false;
        lib.openDevices.clear();
        // Strength, priority, the count of effects played and the call records survive a
        // terminate; only a reset clears them.
        lib.state.devicesOpen = 0;
        lib.state.playing = nullptr;
    }
    return record(lib, call);
}

VibeStatus ImmVibeOpenDevice(VibeInt32 nDeviceIndex, VibeInt32* phDeviceHandle) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::OpenDevice};
    if (!lib.state.initialized) {
        call.status = VIBE_E_NOT_INITIALIZED;
    } else if (nDeviceIndex != 0 || phDeviceHandle == nullptr) {
        // On either failure the caller's handle variable is left unwritten.
        call.status = VIBE_E_INVALID_ARGUMENT;
    } else {
        // The record carries the new handle, so later records can be matched to this open. The
        // same index may be opened repeatedly, each time under a new handle.
        call.device = lib.nextDevice++;
        lib.openDevices.insert(call.device);
        lib.state.devicesOpen = static_cast<int>(lib.openDevices.size());
        *phDeviceHandle = call.device;
    }
    return record(lib, call);
}

VibeStatus ImmVibeCloseDevice(VibeInt32 hDeviceHandle) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::CloseDevice, hDeviceHandle};
    call.status = deviceStatus(lib, hDeviceHandle);
    if (VIBE_SUCCEEDED(call.status)) {
        lib.openDevices.erase(hDeviceHandle);
        lib.state.devicesOpen = static_cast<int>(lib.openDevices.size());
        // There is one playing slot for the whole library, not one per handle, so closing any open
        // handle empties it.
        lib.state.playing = nullptr;
    }
    return record(lib, call);
}

VibeStatus ImmVibeSetDevicePropertyInt32(VibeInt32 hDeviceHandle, VibeInt32 nDevicePropertyType,
                                         VibeInt32 nDevicePropertyValue) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::SetProperty, hDeviceHandle, nDevicePropertyType, nDevicePropertyValue};
    call.status = deviceStatus(lib, hDeviceHandle);
    if (VIBE_SUCCEEDED(call.status)) {
        // Strength runs from 0 to 10000 and priority from 0 to 15, both ends included. An unknown
        // property and a value out of range both fall through to the last branch and leave the
        // state as it was.
        if (nDevicePropertyType == VIBE_DEVPROPTYPE_STRENGTH && nDevicePropertyValue >= 0 &&
            nDevicePropertyValue <= 10000) {
            lib.state.strength = nDevicePropertyValue;
        } else if (nDevicePropertyType == VIBE_DEVPROPTYPE_PRIORITY && nDevicePropertyValue >= 0 &&
                   nDevicePropertyValue <= 15) {
            lib.state.priority = nDevicePropertyValue;
        } else {
            call.status = VIBE_E_INVALID_ARGUMENT;
        }
    }
    return record(lib, call);
}

VibeStatus ImmVibeStopAllPlayingEffects(VibeInt32 hDeviceHandle) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::StopAll, hDeviceHandle};
    call.status = deviceStatus(lib, hDeviceHandle);
    if (VIBE_SUCCEEDED(call.status)) {
        // Succeeds with nothing playing too; the count of effects played is not reduced.
        lib.state.playing = nullptr;
    }
    return record(lib, call);
}

VibeStatus ImmVibePlayIVTEffect(VibeInt32 hDeviceHandle, const VibeUInt8* pIVT, VibeInt32 nEffectIndex,
                                VibeInt32* phEffectHandle) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    CallRecord call{Call::Play, hDeviceHandle};
    call.value = nEffectIndex;
    // Only the address is kept, and the data behind it is not read; comparing addresses tells
    // which effect set was asked for.
    call.effectSet = pIVT;
    call.status = deviceStatus(lib, hDeviceHandle);
    // Arguments are checked only once the device has passed, so a device error is not replaced by
    // an argument error.
    if (VIBE_SUCCEEDED(call.status) && (pIVT == nullptr || nEffectIndex < 0 || phEffectHandle == nullptr)) {
        call.status = VIBE_E_INVALID_ARGUMENT;
    }
    if (VIBE_SUCCEEDED(call.status)) {
        ++lib.state.effectsPlayed;
        // A new effect replaces the previous one. Nothing here times out: the slot stays set until
        // a stop, close, terminate or reset.
        lib.state.playing = pIVT;
        *phEffectHandle = lib.nextEffect++;
    }
    return record(lib, call);
}
