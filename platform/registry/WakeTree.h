// Who wakes whom after a commit, in a mapping beside registry.db (registry.wakes) that
// every process shares. A wake of a sleeping thread of another program costs its waker a
// few microseconds each, one after another, and the woken one many more before it runs:
// a writer that woke every watching program itself would have the last one run long after
// the first. Here each watching process holds a slot with a futex word of its own; the
// writer wakes the first kWriterWakes slots, and each woken slot, before anything else,
// wakes its kFanOut children (slot kWriterWakes + kFanOut*i + j is a child of slot i), so
// that the later wakes are issued by several programs at once.
//
// Nothing here is needed for a notification to arrive, only for it to arrive soon: the
// writer still marks each commit for inotify (Connection::announceCommit), which reaches
// a process without a slot, and the notification thread's fallback poll sees the mark. A
// relay that is busy, lags, or whose slot is free has its children woken by the writer
// itself; one that is stopped or killed while asleep delays its children's first
// notification to their fallback poll, and the writer covers them from the next commit.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include <sys/types.h>

namespace tessaro::registry {

class WakeTree {
public:
    static constexpr int kSlots = 64;
    static constexpr int kWriterWakes = 6;
    static constexpr int kFanOut = 3;
    static constexpr int kNoSlot = -1;

    // The tree of the registry at `database`; null where its file cannot be made.
    static std::unique_ptr<WakeTree> open(const std::filesystem::path& database);
    ~WakeTree();
    WakeTree(const WakeTree&) = delete;
    WakeTree& operator=(const WakeTree&) = delete;

    // Writer: wakes the slots that a commit just made visible must reach first.
    void wakeAfterCommit();

    // A free slot (or one whose process is gone) for process `pid`; kNoSlot when all are
    // taken. The slot's word is then what its thread sleeps on.
    int claim(pid_t pid);
    void release(int slot, pid_t pid);
    std::atomic<std::uint32_t>& word(int slot) const;
    // Relay: wakes the slot's children; the first thing its thread does once woken.
    void relay(int slot);
    // The slot's thread runs other work (callbacks, a read of the database) until idle():
    // the writer wakes its children itself meanwhile.
    void busy(int slot);
    void idle(int slot);

    pid_t holder(int slot) const;
    static int parentOf(int slot) { return slot < kWriterWakes ? kNoSlot : (slot - kWriterWakes) / kFanOut; }

private:
    struct Layout;
    explicit WakeTree(Layout* layout) : layout_(layout) {}
    void wake(int slot);

    Layout* layout_;
};

}  // namespace tessaro::registry
