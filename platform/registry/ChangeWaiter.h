// What the notification thread sleeps on: inotify on the device folder and an eventfd that
// this process pokes, or, where the process holds a slot of the registry's wake tree, the
// slot's futex word and a word of its own that a poke bumps. A commit by any process is
// marked by a touch of registry.db-wal once it is visible (the folder is watched rather than
// the file because the file goes away when the last connection closes); plain writes to the
// folder's files (the WAL frames, the debug log) wake nobody. A writer with the tree also
// wakes the slots' threads through it (WakeTree), which reaches many programs sooner than
// the touch does through inotify. Sleeping here costs no CPU.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace tessaro::registry {

class WakeTree;

class ChangeWaiter {
public:
    // Committed: a writer marked its commit visible (Connection::announceCommit), or woke
    // this thread's slot (WakeTree).
    // FileChanged: a registry file was created, moved in or closed after writing.
    enum class Wake { Timeout, FileChanged, Committed, Poked };

    ChangeWaiter();
    ~ChangeWaiter();
    ChangeWaiter(const ChangeWaiter&) = delete;
    ChangeWaiter& operator=(const ChangeWaiter&) = delete;

    // Whether this kernel can sleep on several futex words at once (futex_waitv, 5.16).
    static bool canWaitOnWords();

    // Watches the folder holding registry.db (replacing an earlier watch).
    void watchFolder(const std::filesystem::path& folder);
    // Sleeps on `slot` of `tree` from now on (null: on the folder's events again), and
    // passes each wake of the slot on to its children before it returns. The tree must
    // outlive its use here: the thread that waits calls this with null before it goes.
    // The first wait returns at once, as for a commit: what came before counts. While on
    // the slot, the folder's events are read at each wake without waiting for them: a
    // commit's mark that no wake of the slot came with (a writer without the tree, a relay
    // stopped or killed while asleep) or a file created or moved in with no commit beside it
    // (a database put in place from outside) is seen at the latest when the wait's timeout
    // ends it.
    void watchSlot(WakeTree* tree, int slot);
    // Ends the current or next wait (any thread, async-signal-safe).
    void poke();
    // Sleeps until the registry files change, poke() or the timeout; drains what woke it.
    // Of several causes together, Committed wins, then FileChanged, then Poked.
    Wake wait(int timeoutMs);

private:
    Wake waitOnce(int timeoutMs);
    Wake waitOnSlot(int timeoutMs);
    // The folder's events so far, without waiting.
    void drainFolder(bool& changed, bool& committed);
    bool drainPokes();

    int inotifyFd_ = -1;
    int eventFd_ = -1;
    int watch_ = -1;
    WakeTree* tree_ = nullptr;
    int slot_ = -1;
    std::uint32_t slotSeen_ = 0;
    bool slotFresh_ = false;
    std::atomic<std::uint32_t> pokeWord_{0};
    std::uint32_t pokeSeen_ = 0;
};

}  // namespace tessaro::registry
