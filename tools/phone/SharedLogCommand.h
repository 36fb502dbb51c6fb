// The console's side of a shared log of the phone (debug.log, FMR1.trace): printing it,
// older lines first, and emptying it.
#pragma once

#include "tools/phone/Command.h"

#include <filesystem>

namespace tessaro::phone {

// "[--clear]": with no argument prints NAME.1 and then NAME; with --clear removes NAME.1
// and empties NAME, then prints `clearedText`. Throws UsageError for anything else.
int printOrClearSharedLog(const Args& args, const std::filesystem::path& path, const char* clearedText);

}  // namespace tessaro::phone
