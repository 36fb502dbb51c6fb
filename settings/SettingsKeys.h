// Registry keys and values the settings object reads and writes.
#pragma once

#include "platform/base/WinTypes.h"

namespace tessaro::settings {

inline constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";
inline constexpr LPCWSTR kPreferenceKey = L"System\\State\\Velmora\\Tessaro\\Preference";
inline constexpr LPCWSTR kRDSKey = L"System\\State\\Velmora\\Tessaro\\RDS";
inline constexpr LPCWSTR kEarjackKey = L"System\\State\\Velmora\\Earjack";
inline constexpr LPCWSTR kSDCardKey = L"System\\State\\Velmora\\SDCARD";
inline constexpr LPCWSTR kVolumeKey = L"\\ControlPanel\\Volume";
inline constexpr LPCWSTR kBackLightKey = L"\\ControlPanel\\BackLight";

// Writes "[TESSARO APP] CTessaroSettings::<op>() <call>() FAILED hr = 0x%lx".
void LogRegistryFailure(LPCWSTR pszOperation, LPCWSTR pszCall, HRESULT hr);

}  // namespace tessaro::settings
