// What the receiving program hears, for the console: a live back-end writes it to
// "FMR1.heard" in the device folder whenever it changes (replaced whole by a rename, so a
// reader never sees half of it); `tessaro-phone tuner` reads it. A file left by a program
// that has ended is ignored.
#pragma once

#include "drivers/fmr/Backend.h"

#include <filesystem>

namespace tessaro::fmr {

bool sameHeard(const Heard& a, const Heard& b);
void writeHeard(const std::filesystem::path& deviceFolder, const Heard& heard);
// The last report of a running program; an empty Heard when there is none.
Heard readHeard(const std::filesystem::path& deviceFolder);

}  // namespace tessaro::fmr
