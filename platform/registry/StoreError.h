// What went wrong with registry.db, kept for the console and logged once per distinct
// failure: a corrupt or locked registry is an error the user must see, never an empty
// registry.
#pragma once

#include "platform/base/WinTypes.h"

#include <filesystem>
#include <string>

namespace tessaro::registry {

// Records a failure of the store at `path` (an SQLite result code and its message) and
// returns the HRESULT the registry call gives for it.
HRESULT reportStoreFailure(const std::filesystem::path& path, int sqliteCode, const std::string& detail);
// Called after a store operation succeeded: the last failure is over.
void reportStoreSuccess();

}  // namespace tessaro::registry
