#include "platform/registry/DatabaseName.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::registry {

class FolderHandle {
public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle() { ::close(fd_); }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

namespace {

// Room for the longest name SQLite derives from the database's ("-journal", "-wal",
// "-shm") and the terminator.
constexpr std::size_t kDerivedRoom = 16;

sqlite3_vfs* g_systemVfs = nullptr;

// An absolute name is used as it is: following the /proc/self/fd link would give SQLite
// back the long path it cannot take.
int directFullPathname(sqlite3_vfs* vfs, const char* name, int nOut, char* out) {
    if (name[0] != '/') return g_systemVfs->xFullPathname(vfs, name, nOut, out);
    const std::size_t length = std::strlen(name);
    if (length + 1 > static_cast<std::size_t>(nOut)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

// SQLite's own file layer with that one change. Its other calls read their settings
// from the layer they are called with, so a copy of it serves them unchanged.
const char* directVfs() {
    static const char* name = [] {
        static sqlite3_vfs direct;
        g_systemVfs = sqlite3_vfs_find(nullptr);
        if (!g_systemVfs) return static_cast<const char*>(nullptr);
        direct = *g_systemVfs;
        direct.pNext = nullptr;
        direct.zName = "tessaro-direct";
        direct.xFullPathname = directFullPathname;
        return sqlite3_vfs_register(&direct, 0) == SQLITE_OK ? direct.zName : nullptr;
    }();
    return name;
}

struct Handles {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FolderHandle>> byFolder;
};
Handles& handles() {
    static Handles* instance = new Handles();  // connections may close while the process ends
    return *instance;
}

std::shared_ptr<FolderHandle> openFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto fresh = std::make_shared<FolderHandle>(fd);
    struct stat identity {};
    if (::fstat(fd, &identity) != 0) return fresh;
    Handles& all = handles();
    std::lock_guard lock(all.mutex);
    std::erase_if(all.byFolder, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = all.byFolder[{identity.st_dev, identity.st_ino}];
    if (auto held = slot.lock()) return held;
    slot = fresh;
    return fresh;
}

}  // namespace

DatabaseName databaseName(const std::filesystem::path& path) {
    DatabaseName out;
    sqlite3_initialize();
    const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (system && path.native().size() + kDerivedRoom <= static_cast<std::size_t>(system->mxPathname)) {
        out.name = path.native();
        return out;
    }
    out.vfs = directVfs();
    out.folder = openFolder(path.parent_path());
    if (!out.folder || !out.vfs) return out;
    out.name = "/proc/self/fd/" + std::to_string(out.folder->fd()) + "/" + path.filename().native();
    return out;
}

}  // namespace tessaro::registry
