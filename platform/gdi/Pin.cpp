// The pins of the threads that call GDI and the objects removed while some were pinned.
//
// Every thread that has called GDI owns a slot: 0 while it is outside a call, else the
// epoch it read when its outermost call began. A removal advances the epoch after taking
// the object out of the table, so a thread pinned at a later epoch cannot have found it;
// the object is let go at once when every other slot is 0 or later than the epoch before
// the advance, else it waits in the retired list until they are. (The removing thread's
// own call is not waited for: DeleteObject and DeleteDC do not touch the object again.)
//
// The slot is written with a full-barrier exchange and the table's removal count is read
// after it (Objects.cpp), against a removal that bumps that count and then reads the
// slots: one of the two sees the other, so either the remover waits for the caller or the
// caller's cached look-ups fail and it goes to the table, where the object is gone.
#include "platform/gdi/Pin.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tessaro::gdi {
namespace {

struct alignas(64) Slot {
    std::atomic<std::uint64_t> active{0};
    Slot* next = nullptr;  // set before the slot is published, then never changed
    bool owned = false;    // under Registry::lock
};

struct Retired {
    std::uint64_t epoch;
    std::shared_ptr<Object> object;
};

struct Registry {
    std::atomic<std::uint64_t> epoch{2};  // even, so that 0 never names one
    std::atomic<Slot*> slots{nullptr};    // never freed: a thread's slot is reused after it ends
    std::mutex lock;                      // who owns which slot, and the retired list
    std::vector<Retired> retired;
    std::atomic<std::size_t> retiredCount{0};
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives the static destructors that delete objects
    return *r;
}

constinit thread_local Slot* mySlot = nullptr;
constinit thread_local bool ended = false;  // this thread's slot has been given back

// Gives the slot back when its thread ends.
struct SlotOwner {
    ~SlotOwner() {
        ended = true;
        if (!mySlot) return;
        auto& r = registry();
        std::lock_guard g(r.lock);
        mySlot->active.store(0, std::memory_order_release);
        mySlot->owned = false;
        mySlot = nullptr;
    }
};

Slot* takeSlot() {
    auto& r = registry();
    Slot* slot = nullptr;
    {
        std::lock_guard g(r.lock);
        for (Slot* s = r.slots.load(std::memory_order_acquire); s; s = s->next)
            if (!s->owned) {
                slot = s;
                break;
            }
        if (!slot) {
            slot = new Slot;
            slot->next = r.slots.load(std::memory_order_relaxed);
            r.slots.store(slot, std::memory_order_release);  // added only under the lock
        }
        slot->owned = true;
    }
    // A call from the destructor of another thread-local keeps its slot for good.
    if (!ended) {
        thread_local SlotOwner owner;
        (void)owner;
    }
    return slot;
}

// The oldest epoch a thread other than `except` is pinned at, or UINT64_MAX.
std::uint64_t oldestPin(const Slot* except) {
    std::uint64_t oldest = UINT64_MAX;
    for (Slot* s = registry().slots.load(std::memory_order_acquire); s; s = s->next) {
        if (s == except) continue;
        std::uint64_t a = s->active.load(std::memory_order_seq_cst);
        if (a != 0 && a < oldest) oldest = a;
    }
    return oldest;
}

// Lets go of the retired objects no pinned thread can still hold.
void reclaim() {
    auto& r = registry();
    std::vector<Retired> freed;
    {
        std::lock_guard g(r.lock);
        const std::uint64_t oldest = oldestPin(nullptr);
        auto keep = r.retired.begin();
        for (auto& item : r.retired) {
            if (item.epoch < oldest)
                freed.push_back(std::move(item));
            else
                *keep++ = std::move(item);
        }
        r.retired.erase(keep, r.retired.end());
        r.retiredCount.store(r.retired.size(), std::memory_order_relaxed);
    }
    // Dropped outside the lock: a DC going takes what it had selected with it.
}

}  // namespace

namespace pin {

void enter() {
    if (!mySlot) [[unlikely]]
        mySlot = takeSlot();
    auto& r = registry();
    mySlot->active.exchange(r.epoch.load(std::memory_order_seq_cst), std::memory_order_seq_cst);
}

void leave() {
    mySlot->active.store(0, std::memory_order_release);
    if (registry().retiredCount.load(std::memory_order_relaxed) != 0) [[unlikely]]
        reclaim();
}

}  // namespace pin

void retire(std::shared_ptr<Object> object) {
    auto& r = registry();
    const std::uint64_t epoch = r.epoch.fetch_add(2, std::memory_order_seq_cst);
    if (epoch < oldestPin(mySlot)) return;  // nobody else can hold it: it goes now
    std::lock_guard g(r.lock);
    r.retired.push_back(Retired{epoch, std::move(object)});
    r.retiredCount.store(r.retired.size(), std::memory_order_relaxed);
}

}  // namespace tessaro::gdi
