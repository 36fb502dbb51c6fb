// Style expressions of dialog templates: names and numbers joined by `|`
// ("WS_POPUP | WS_CAPTION | 0x0100").
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/TextScanner.h"

#include <optional>
#include <string>

namespace tessaro::resources {

// Reads one expression; nothing (and error says why) for an unknown name or a dangling `|`.
std::optional<DWORD> readStyle(TextScanner& scan, std::string& error);

}  // namespace tessaro::resources
