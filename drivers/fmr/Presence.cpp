/*
 * Stores a yes/no state as a marker file whose existence alone decides; its text is not read.
 */
#include "drivers/fmr/Presence.h"

#include <fstream>
#include <system_error>

namespace tessaro::fmr {

bool tunerPresent(const std::filesystem::path& deviceFolder) {
    std::error_code ec;
    // exists() also gives false on an error, so a folder that cannot be examined counts as having
    // a tuner.
    return !std::filesystem::exists(deviceFolder / "tuner-absent", ec);
}

bool setTunerPresent(const std::filesystem::path& deviceFolder, bool present) {
    const auto marker = deviceFolder / "tuner-absent";
    std::error_code ec;
    if (present) {
        std::filesystem::remove(marker, ec);
        return !ec;
    }
    std::ofstream out(marker, std::ios::trunc);
    out << "the phone has no FM tuner chip\n";
    return static_cast<bool>(out);
}

}  // namespace tessaro::fmr
