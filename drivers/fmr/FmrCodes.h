// The control codes of the FM tuner behind "FMR1:", as the chip's stream driver defines
// them. The argument of every code but GET_RSSI travels as the value of the input-buffer
// pointer; the answer comes back in the bytes-returned word.
#pragma once

#include "platform/devices/Devices.h"

#include <optional>
#include <string_view>

namespace tessaro::fmr {

inline constexpr DWORD kPowerOn = CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kPowerOff = CTL_CODE(FILE_DEVICE_UNKNOWN, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kTune = CTL_CODE(FILE_DEVICE_UNKNOWN, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSeek = CTL_CODE(FILE_DEVICE_UNKNOWN, 5, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kGetFrequency = CTL_CODE(FILE_DEVICE_UNKNOWN, 7, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetVolume = CTL_CODE(FILE_DEVICE_UNKNOWN, 8, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetOutput = CTL_CODE(FILE_DEVICE_UNKNOWN, 10, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetStereo = CTL_CODE(FILE_DEVICE_UNKNOWN, 11, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kSetAF = CTL_CODE(FILE_DEVICE_UNKNOWN, 12, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kCancel = CTL_CODE(FILE_DEVICE_UNKNOWN, 13, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kGetRSSI = CTL_CODE(FILE_DEVICE_UNKNOWN, 119, METHOD_BUFFERED, FILE_ANY_ACCESS);

inline constexpr DWORD kMaxVolume = 30;

// "POWER_ON", "SEEK", ... for a known code; nullptr otherwise.
const char* codeName(DWORD code);
// The code of a name (case-insensitive, with or without "IOCTL_RADIO_").
std::optional<DWORD> codeFromName(std::string_view name);

}  // namespace tessaro::fmr
