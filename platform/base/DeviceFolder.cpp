#include "platform/base/DeviceFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace tessaro::device {
namespace {

// Function-local, so a constructor of another file's global that asks for the folder
// before this file's objects are built still finds them ready.
std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
std::filesystem::path& overridePath() {
    static std::filesystem::path p;
    return p;
}

std::filesystem::path fromEnvironment() {
    if (const char* dir = std::getenv("TESSARO_DEVICE"); dir && *dir) return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "tessaro" / "device";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "tessaro" / "device";
}

}  // namespace

std::filesystem::path folderPath() {
    std::lock_guard lock(overrideMutex());
    const std::filesystem::path& p = overridePath();
    return p.empty() ? fromEnvironment() : p;
}

std::filesystem::path folder() {
    std::filesystem::path dir = folderPath();
    std::error_code ec;
    std::filesystem::create_directories(dir / "run", ec);
    ::chmod((dir / "run").c_str(), 0700);
    return dir;
}

void setFolder(const std::filesystem::path& path) {
    std::lock_guard lock(overrideMutex());
    overridePath() = path;
}

}  // namespace tessaro::device
