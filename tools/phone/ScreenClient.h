// The console's side of the screen: finding the program whose screen is shown and asking
// it for input, screenshots and the like over its socket.
#pragma once

#include "platform/window/PeerProtocol.h"
#include "platform/window/WindowTypes.h"

#include <optional>
#include <string>

namespace tessaro::phone {

// The program in front (the one that last took the foreground), else the newest one with
// a window; CommandFailed when none runs.
DWORD screenProgram();
// One request to it; CommandFailed when it does not answer. The reply's status word is
// checked: kBadInput throws UsageError, other refusals CommandFailed, with the program's
// reason. Returns the reply after the status word.
std::string askScreen(std::uint16_t kind, const std::string& payload);
// What the screen of the program in front shows (the text of `tessaro-phone screen`), or
// nothing when no program with a screen runs; for summaries such as `state`.
std::optional<std::string> screenSummary();
// A signed whole number (coordinates).
int parseCoordinate(const std::string& text, const std::string& what);

}  // namespace tessaro::phone
