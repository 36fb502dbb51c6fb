/*
 * Plays the press and release effects through the ImmVibe library. Both go through PlayTouchVibe,
 * which reads the switch and the strength from the registry, sets the device strength, stops what
 * is playing and starts an effect set from the program's resources. InitTouchVibe opens the device
 * these calls use, and CloseTouchVibe gives it back.
 */
#include "app/state/TouchVibe.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

VibeInt32 g_hVibeDevice = VIBE_INVALID_DEVICE_HANDLE_VALUE;
VibeInt32 g_hVibeEffect = VIBE_INVALID_EFFECT_HANDLE_VALUE;
bool g_bVibeOpen = false;

namespace {

constexpr VibeInt32 kVibePriority = 10;

// The effect set is the program's own constant data; a missing one plays nothing (the
// library refuses a null set).
const VibeUInt8* EffectSet(UINT uResourceId) {
    HRSRC hRes = FindResourceW(nullptr, MAKEINTRESOURCEW(uResourceId), RT_RCDATA);
    if (hRes == nullptr) {
        return nullptr;
    }
    // The resource memory belongs to the module, so callers must not free or write it.
    return static_cast<const VibeUInt8*>(LockResource(LoadResource(nullptr, hRes)));
}

void PlayTouchVibe(UINT uEffectSetId) {
    WCHAR szLog[128];
    DWORD dwTouchVibOn = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_CURRENT_USER, TOUCHVIBE_KEY, TOUCHVIBE_VALUE, &dwTouchVibOn);
    // A setting that cannot be read counts as switched off.
    if (FAILED(hr) || dwTouchVibOn == 0) {
        wnsprintfW(szLog, _countof(szLog), L"RegistryGetDWORD(TOUCHVIBE_VALUE) FAILED hr = 0x%lx, dwTouchVibOn = %d \r\n",
                   hr, static_cast<int>(dwTouchVibOn));
        OutputDebugStringW(szLog);
        return;
    }

    DWORD dwStrength = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, TOUCHVIBE_KEY, TOUCHVIBESTRENGTH_VALUE, &dwStrength))) {
        // Falls back to step 0, which TouchVibeStrength turns into 2000, so the effect still plays
        // at the weakest strength.
        dwStrength = 0;
        OutputDebugStringW(L"RegistryGetDWORD(TOUCHVIBESTRENGTH_VALUE) FAILED \r\n");
    }

    ImmVibeSetDevicePropertyInt32(g_hVibeDevice, VIBE_DEVPROPTYPE_STRENGTH, TouchVibeStrength(dwStrength));
    // A new touch cuts the previous vibration short.
    ImmVibeStopAllPlayingEffects(g_hVibeDevice);
    ImmVibePlayIVTEffect(g_hVibeDevice, EffectSet(uEffectSetId), 0, &g_hVibeEffect);
}

}  // namespace

VibeInt32 TouchVibeStrength(DWORD dwStep) {
    switch (dwStep) {
        case 0: return 2000;
        case 1: return 4000;
        case 2: return 6000;
        case 3: return 8000;
        default: return 10000;
    }
}

void InitTouchVibe() {
    // Keeps a repeated call from opening the device again.
    if (g_bVibeOpen) {
        return;
    }
    ImmVibeInitialize(VIBE_CURRENT_VERSION_NUMBER);
    ImmVibeOpenDevice(0, &g_hVibeDevice);
    ImmVibeSetDevicePropertyInt32(g_hVibeDevice, VIBE_DEVPROPTYPE_PRIORITY, kVibePriority);
    g_bVibeOpen = true;
}

void CloseTouchVibe() {
    g_bVibeOpen = false;
    // Stopping and closing need the handle, so they come before it is reset; the library is
    // terminated last.
    ImmVibeStopAllPlayingEffects(g_hVibeDevice);
    ImmVibeCloseDevice(g_hVibeDevice);
    g_hVibeDevice = VIBE_INVALID_DEVICE_HANDLE_VALUE;
    ImmVibeTerminate();
}

void PlayTouchPressVibe() {
    PlayTouchVibe(IDR_VIBE_PRESS);
}

void PlayTouchReleaseVibe() {
    PlayTouchVibe(IDR_VIBE_RELEASE);
}
