// What the notification thread sleeps on: inotify on the device folder (a commit by any
// process writes registry.db-wal; the folder is watched rather than the file because the
// file goes away when the last connection closes) and an eventfd that this process pokes.
// Sleeping here costs no CPU.
#pragma once

#include <filesystem>

namespace tessaro::registry {

class ChangeWaiter {
public:
    enum class Wake { Timeout, FileChanged, Poked };

    ChangeWaiter();
    ~ChangeWaiter();
    ChangeWaiter(const ChangeWaiter&) = delete;
    ChangeWaiter& operator=(const ChangeWaiter&) = delete;

    // Watches the folder holding registry.db (replacing an earlier watch).
    void watchFolder(const std::filesystem::path& folder);
    // Ends the current or next wait (any thread, async-signal-safe).
    void poke();
    // Sleeps until the registry files change, poke() or the timeout; drains what woke it.
    // A change and a poke together report FileChanged.
    Wake wait(int timeoutMs);

private:
    Wake waitOnce(int timeoutMs);

    int inotifyFd_ = -1;
    int eventFd_ = -1;
    int watch_ = -1;
};

}  // namespace tessaro::registry
