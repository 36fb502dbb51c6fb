#include "platform/base/DeviceFolder.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>
#include <system_error>

#include <sys/stat.h>

namespace tessaro::device {
namespace {

// The override, read without a lock: a program that forks while another thread reads it
// leaves no lock held in the child. Each override set stays allocated for the life of
// the process (they are few: tests, --device), so a reader never sees one freed.
// Function-local, so a constructor of another file's global that asks for the folder
// before this file's objects are built still finds them ready.
std::atomic<const std::filesystem::path*>& overridePath() {
    static std::atomic<const std::filesystem::path*> p{nullptr};
    return p;
}
std::mutex& setterMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::unique_ptr<const std::filesystem::path>>& overridesSet() {
    static std::vector<std::unique_ptr<const std::filesystem::path>> kept;
    return kept;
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
    const std::filesystem::path* p = overridePath().load(std::memory_order_acquire);
    return p ? *p : fromEnvironment();
}

bool folderPathIs(const std::filesystem::path& known) {
    if (const std::filesystem::path* p = overridePath().load(std::memory_order_acquire)) return p->native() == known.native();
    if (const char* dir = std::getenv("TESSARO_DEVICE"); dir && *dir) return known.native() == dir;
    return fromEnvironment() == known;
}

bool folderOverridden() { return overridePath().load(std::memory_order_acquire) != nullptr; }

std::filesystem::path folder() {
    std::filesystem::path dir = folderPath();
    std::error_code ec;
    std::filesystem::create_directories(dir / "run", ec);
    ::chmod((dir / "run").c_str(), 0700);
    return dir;
}

void setFolder(const std::filesystem::path& path) {
    std::lock_guard lock(setterMutex());
    if (path.empty()) {
        overridePath().store(nullptr, std::memory_order_release);
        return;
    }
    auto& kept = overridesSet();
    kept.push_back(std::make_unique<const std::filesystem::path>(path));
    overridePath().store(kept.back().get(), std::memory_order_release);
}

}  // namespace tessaro::device
