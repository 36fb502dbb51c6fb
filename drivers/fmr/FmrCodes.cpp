/*
 * Translates control codes to names and back by searching one shared table, so the two directions
 * agree.
 */
#include "drivers/fmr/FmrCodes.h"

#include <cctype>
#include <string>

namespace tessaro::fmr {
namespace {

struct CodeName {
    DWORD code;
    const char* name;
};

// A new code needs a row here, or neither lookup finds it.
constexpr CodeName kCodes[] = {
    {kPowerOn, "POWER_ON"},       {kPowerOff, "POWER_OFF"},   {kTune, "TUNE"},
    {kSeek, "SEEK"},              {kGetFrequency, "GET_FREQUENCY"}, {kSetVolume, "SET_VOLUME"},
    {kSetOutput, "SET_OUTPUT"},   {kSetStereo, "SET_STEREO"}, {kSetAF, "SET_AF"},
    {kCancel, "CANCEL"},          {kGetRSSI, "GET_RSSI"},
};

}  // namespace

const char* codeName(DWORD code) {
    for (const auto& entry : kCodes)
        if (entry.code == code) return entry.name;
    return nullptr;
}

std::optional<DWORD> codeFromName(std::string_view name) {
    std::string upper;
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    constexpr std::string_view prefix = "IOCTL_RADIO_";
    // The prefix is compared after upper-casing, so "ioctl_radio_tune" and "Tune" both find TUNE.
    if (upper.starts_with(prefix)) upper.erase(0, prefix.size());
    for (const auto& entry : kCodes)
        if (upper == entry.name) return entry.code;
    return std::nullopt;
}

}  // namespace tessaro::fmr
