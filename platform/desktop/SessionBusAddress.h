// Where the desktop's session bus is, found the way its own programs find it, but without
// ever starting one: no bus means the phone offers nothing on it.
#pragma once

#include <optional>
#include <string>

namespace tessaro::desktop {

// DBUS_SESSION_BUS_ADDRESS when it is set and not empty, else the user's bus socket
// $XDG_RUNTIME_DIR/bus when it exists; nothing otherwise.
std::optional<std::string> sessionBusAddress();

}  // namespace tessaro::desktop
