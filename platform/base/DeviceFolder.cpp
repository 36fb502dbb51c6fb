#include "platform/base/DeviceFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace tessaro::device {
namespace {

std::mutex g_mutex;
std::filesystem::path g_override;

std::filesystem::path fromEnvironment() {
    if (const char* dir = std::getenv("TESSARO_DEVICE"); dir && *dir) return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "tessaro" / "device";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "tessaro" / "device";
}

}  // namespace

std::filesystem::path folderPath() {
    std::lock_guard lock(g_mutex);
    return g_override.empty() ? fromEnvironment() : g_override;
}

std::filesystem::path folder() {
    std::filesystem::path dir = folderPath();
    std::error_code ec;
    std::filesystem::create_directories(dir / "run", ec);
    ::chmod((dir / "run").c_str(), 0700);
    return dir;
}

void setFolder(const std::filesystem::path& path) {
    std::lock_guard lock(g_mutex);
    g_override = path;
}

}  // namespace tessaro::device
