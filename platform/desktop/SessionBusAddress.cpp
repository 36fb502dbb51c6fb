// GLib and libdbus fall back to autolaunching a bus (dbus-launch on X11) when they find
// none; a phone that only wanted to offer its media controls must not leave a bus daemon
// behind on a machine that had none, so the address is settled here first.
#include "platform/desktop/SessionBusAddress.h"

#include <cstdlib>
#include <sys/stat.h>

namespace tessaro::desktop {

std::optional<std::string> sessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    std::string path = std::string(runtime) + "/bus";
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    return "unix:path=" + path;
}

}  // namespace tessaro::desktop
