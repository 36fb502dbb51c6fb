#include "platform/registry/WakeTree.h"

#include "platform/base/SharedMemory.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

constexpr std::uint64_t kMagic = 0x54535257414B4531ull;  // "TSRWAKE1"

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free);

// Signed distance from `from` to `to` of two wake numbers that wrap.
std::int32_t ahead(std::uint32_t to, std::uint32_t from) { return static_cast<std::int32_t>(to - from); }

}  // namespace

struct WakeTree::Layout {
    struct alignas(64) Slot {
        std::atomic<std::int32_t> pid;      // 0: free
        std::atomic<std::uint32_t> word;    // a futex word, bumped by each wake of the slot
        std::atomic<std::uint32_t> relayed; // the commit number its children were last woken for
        std::atomic<std::uint32_t> busy;    // its thread is away from its wait
    };
    std::atomic<std::uint64_t> magic;
    std::atomic<std::uint32_t> commits;  // bumped by each writer's wake
    Slot slots[kSlots];
};

std::unique_ptr<WakeTree> WakeTree::open(const std::filesystem::path& database) {
    const std::filesystem::path path = database.parent_path() / "registry.wakes";
    void* mapped = base::mapSharedFile(path, sizeof(Layout));
    if (!mapped) return nullptr;
    auto* layout = static_cast<Layout*>(mapped);
    // A new file is all zeros: free slots. A foreign one is cleared; slots it claimed are
    // claimed again by their processes' next connection.
    if (layout->magic.load(std::memory_order_acquire) != kMagic) {
        for (Layout::Slot& slot : layout->slots) slot.pid.store(0, std::memory_order_relaxed);
        layout->magic.store(kMagic, std::memory_order_release);
    }
    return std::unique_ptr<WakeTree>(new WakeTree(layout));
}

WakeTree::~WakeTree() { ::munmap(layout_, sizeof(Layout)); }

void WakeTree::wake(int slot) {
    Layout::Slot& s = layout_->slots[slot];
    s.word.fetch_add(1, std::memory_order_seq_cst);
    // A shared futex: the sleeper is another process. A free slot's word moves on too, so a
    // process claiming it now reads the new value and looks at the registry once anyway.
    if (s.pid.load(std::memory_order_seq_cst) != 0)
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&s.word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void WakeTree::wakeAfterCommit() {
    const std::uint32_t commit = layout_->commits.fetch_add(1, std::memory_order_seq_cst) + 1;
    for (int slot = 0; slot < kWriterWakes; ++slot) wake(slot);
    // Children whose relay will not pass this commit on soon: a free slot, a thread busy
    // with its callbacks, or one that did not pass on the commit before.
    for (int slot = kWriterWakes; slot < kSlots; ++slot) {
        if (layout_->slots[slot].pid.load(std::memory_order_relaxed) == 0) continue;
        const Layout::Slot& parent = layout_->slots[parentOf(slot)];
        const std::int32_t behind = ahead(commit, parent.relayed.load(std::memory_order_seq_cst));
        const bool onTime = behind <= 0 || (behind == 1 && parent.busy.load(std::memory_order_seq_cst) == 0 &&
                                            parent.pid.load(std::memory_order_relaxed) != 0);
        if (!onTime) wake(slot);
    }
}

int WakeTree::claim(pid_t pid) {
    for (int slot = 0; slot < kSlots; ++slot) {
        Layout::Slot& s = layout_->slots[slot];
        std::int32_t holder = s.pid.load(std::memory_order_acquire);
        const bool gone = holder != 0 && holder != pid && ::kill(holder, 0) != 0 && errno == ESRCH;
        if (holder != 0 && !gone) continue;
        // Set before the slot is seen as held: a writer never takes it for a lagging relay.
        s.busy.store(1, std::memory_order_seq_cst);
        s.relayed.store(layout_->commits.load(std::memory_order_seq_cst), std::memory_order_seq_cst);
        if (s.pid.compare_exchange_strong(holder, static_cast<std::int32_t>(pid), std::memory_order_seq_cst))
            return slot;
    }
    return kNoSlot;
}

void WakeTree::release(int slot, pid_t pid) {
    if (slot < 0 || slot >= kSlots) return;
    std::int32_t mine = static_cast<std::int32_t>(pid);
    layout_->slots[slot].pid.compare_exchange_strong(mine, 0, std::memory_order_seq_cst);
}

std::atomic<std::uint32_t>& WakeTree::word(int slot) const { return layout_->slots[slot].word; }

void WakeTree::relay(int slot) {
    const std::uint32_t commit = layout_->commits.load(std::memory_order_seq_cst);
    for (int j = 0; j < kFanOut; ++j) {
        const int child = kWriterWakes + kFanOut * slot + j;
        if (child < kSlots) wake(child);
    }
    Layout::Slot& s = layout_->slots[slot];
    if (ahead(commit, s.relayed.load(std::memory_order_relaxed)) > 0) s.relayed.store(commit, std::memory_order_seq_cst);
}

void WakeTree::busy(int slot) { layout_->slots[slot].busy.store(1, std::memory_order_seq_cst); }
void WakeTree::idle(int slot) { layout_->slots[slot].busy.store(0, std::memory_order_seq_cst); }

pid_t WakeTree::holder(int slot) const { return layout_->slots[slot].pid.load(std::memory_order_acquire); }

}  // namespace tessaro::registry
