// The string table: `ID "TEXT"` lines (resources/README.md), held wide in memory.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/Templates.h"

#include <map>
#include <string>
#include <string_view>

namespace tessaro::resources {

using StringTable = std::map<UINT, std::wstring>;

// Ids are 0..65535 and appear once.
Parsed<StringTable> parseStringTable(std::string_view text);

// Every STRINGS resource of this program, merged; read once, on first use. A malformed
// resource is reported on the debug output and contributes nothing.
const StringTable& programStrings();

}  // namespace tessaro::resources
