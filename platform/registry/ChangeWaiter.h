// What the notification thread sleeps on: inotify on the device folder and an eventfd that
// this process pokes. A commit by any process is marked by a touch of registry.db-wal once
// it is visible (the folder is watched rather than the file because the file goes away when
// the last connection closes); plain writes to the folder's files (the WAL frames, the debug
// log) wake nobody. Sleeping here costs no CPU.
#pragma once

#include <filesystem>

namespace tessaro::registry {

class ChangeWaiter {
public:
    // Committed: a writer marked its commit visible (Connection::announceCommit).
    // FileChanged: a registry file was created, moved in or closed after writing.
    enum class Wake { Timeout, FileChanged, Committed, Poked };

    ChangeWaiter();
    ~ChangeWaiter();
    ChangeWaiter(const ChangeWaiter&) = delete;
    ChangeWaiter& operator=(const ChangeWaiter&) = delete;

    // Watches the folder holding registry.db (replacing an earlier watch).
    void watchFolder(const std::filesystem::path& folder);
    // Ends the current or next wait (any thread, async-signal-safe).
    void poke();
    // Sleeps until the registry files change, poke() or the timeout; drains what woke it.
    // Of several causes together, Committed wins, then FileChanged, then Poked.
    Wake wait(int timeoutMs);

private:
    Wake waitOnce(int timeoutMs);

    int inotifyFd_ = -1;
    int eventFd_ = -1;
    int watch_ = -1;
};

}  // namespace tessaro::registry
