// Whether the phone has a tuner chip: a device-folder state that the console switches
// ("tuner absent" creates the file "tuner-absent"). Without it "FMR1:" cannot be opened.
#pragma once

#include <filesystem>

namespace tessaro::fmr {

bool tunerPresent(const std::filesystem::path& deviceFolder);
bool setTunerPresent(const std::filesystem::path& deviceFolder, bool present);

}  // namespace tessaro::fmr
