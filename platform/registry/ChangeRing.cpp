#include "platform/registry/ChangeRing.h"

#include "platform/base/SharedMemory.h"
#include "platform/kernel/Text.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

constexpr std::uint64_t kMagic = 0x5453524348414E47ull;  // "TSRCHANG"
constexpr std::size_t kSlotWords = 63;                    // a slot is 512 bytes with its version
constexpr std::size_t kHeadWords = 5;                     // database, publish time, root|type, number|key, name|text
constexpr std::size_t kTextBytes = (kSlotWords - kHeadWords) * sizeof(std::uint64_t);

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

std::uint64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);  // one clock for every process of the machine
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// A slot's words: each store is ordered after the version that says the slot is being
// filled, and each load before the version read again after the copy, so a reader that
// saw any word of a writer still at work sees its version changed (no fences: plain moves
// on this machine).
std::uint64_t load(const std::uint64_t& word) {
    return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word)).load(std::memory_order_acquire);
}
void store(std::uint64_t& word, std::uint64_t value) {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_release);
}

}  // namespace

struct ChangeRing::Layout {
    struct Slot {
        // 2*seq+1 while a writer fills the slot, 2*seq+2 once it holds change seq whole.
        std::atomic<std::uint64_t> version;
        std::uint64_t words[kSlotWords];  // read and written word by word (load, store)
    };
    std::atomic<std::uint64_t> magic;
    std::atomic<std::uint64_t> database;
    std::atomic<std::int64_t> newest;
    std::uint64_t unused[5];
    Slot slots[kSlots];
};

std::unique_ptr<ChangeRing> ChangeRing::open(const std::filesystem::path& database, dev_t device, ino_t inode) {
    const std::uint64_t openedNs = monotonicNs();
    const std::filesystem::path path = database.parent_path() / "registry.changes";
    void* mapped = base::mapSharedFile(path, sizeof(Layout));
    if (!mapped) return nullptr;
    auto* layout = static_cast<Layout*>(mapped);
    const std::uint64_t tag = (static_cast<std::uint64_t>(device) * 0x9E3779B97F4A7C15ull) ^
                              (static_cast<std::uint64_t>(inode) * 0xC2B2AE3D27D4EB4Full) ^ base::bootId();
    // A ring of another database (or a new file): taken over. Writers of the old one stop
    // publishing, and their slots do not carry this database's mark.
    if (layout->magic.load(std::memory_order_acquire) != kMagic ||
        layout->database.load(std::memory_order_acquire) != tag) {
        layout->newest.store(0, std::memory_order_relaxed);
        layout->database.store(tag, std::memory_order_release);
        layout->magic.store(kMagic, std::memory_order_release);
    }
    return std::unique_ptr<ChangeRing>(new ChangeRing(layout, tag, openedNs));
}

ChangeRing::~ChangeRing() { ::munmap(layout_, sizeof(Layout)); }

std::int64_t ChangeRing::newest() const {
    if (layout_->database.load(std::memory_order_acquire) != database_) return 0;
    return layout_->newest.load(std::memory_order_acquire);
}

void ChangeRing::publish(std::int64_t seq, const ValuePath& path, const std::optional<Value>& value) {
    if (seq <= 0 || layout_->database.load(std::memory_order_acquire) != database_) return;
    const std::string text = value && value->type == REG_SZ ? text::toUtf8(value->text) : std::string();
    const std::size_t bytes = path.keyFold.size() + path.nameFold.size() + text.size();
    const auto wanted = static_cast<std::uint64_t>(seq);
    Layout::Slot& slot = layout_->slots[wanted % kSlots];
    std::uint64_t version = slot.version.load(std::memory_order_relaxed);
    // A slot another writer is filling is left to it, unless that writer is far behind
    // (killed while filling it); a too long change is not put in at all. Either way the
    // change is missing, and readers ask the database.
    bool mine = bytes <= kTextBytes && version < 2 * wanted + 1;
    if (mine && (version & 1) && version / 2 + kSlots > wanted) mine = false;
    if (mine) mine = slot.version.compare_exchange_strong(version, 2 * wanted + 1, std::memory_order_relaxed);
    if (mine) {
        std::uint64_t* words = slot.words;
        const DWORD type = value ? value->type : REG_NONE;
        store(words[0], database_);
        store(words[1], monotonicNs());
        store(words[2], static_cast<std::uint32_t>(path.root) | static_cast<std::uint64_t>(type) << 32);
        store(words[3], (value && type == REG_DWORD ? value->number : 0) | static_cast<std::uint64_t>(path.keyFold.size()) << 32);
        store(words[4], path.nameFold.size() | static_cast<std::uint64_t>(text.size()) << 32);
        char packed[kTextBytes] = {};
        std::memcpy(packed, path.keyFold.data(), path.keyFold.size());
        std::memcpy(packed + path.keyFold.size(), path.nameFold.data(), path.nameFold.size());
        std::memcpy(packed + path.keyFold.size() + path.nameFold.size(), text.data(), text.size());
        for (std::size_t i = 0; i * 8 < bytes; ++i) {
            std::uint64_t word;
            std::memcpy(&word, packed + i * 8, 8);
            store(words[kHeadWords + i], word);
        }
        std::uint64_t filling = 2 * wanted + 1;
        slot.version.compare_exchange_strong(filling, 2 * wanted + 2, std::memory_order_release);
    }
    // The newest number moves on even for a change left out, so that readers notice it.
    std::int64_t newest = layout_->newest.load(std::memory_order_relaxed);
    while (newest < seq && !layout_->newest.compare_exchange_weak(newest, seq, std::memory_order_release)) {
    }
}

bool ChangeRing::read(std::int64_t after, std::int64_t upTo, std::vector<RingChange>& out) const {
    out.clear();
    if (after < 0 || upTo - after > kSlots) return false;
    for (std::int64_t seq = after + 1; seq <= upTo; ++seq) {
        const auto wanted = static_cast<std::uint64_t>(seq);
        const Layout::Slot& slot = layout_->slots[wanted % kSlots];
        const std::uint64_t version = slot.version.load(std::memory_order_acquire);
        if (version != 2 * wanted + 2) return false;
        std::uint64_t words[kSlotWords];
        for (std::size_t i = 0; i < kHeadWords; ++i) words[i] = load(slot.words[i]);
        const std::size_t keyBytes = words[3] >> 32, nameBytes = words[4] & 0xFFFFFFFFu, textBytes = words[4] >> 32;
        const std::size_t bytes = keyBytes + nameBytes + textBytes;
        if (bytes > kTextBytes) return false;  // torn: the version check below would say so too
        for (std::size_t i = 0; i * 8 < bytes; ++i) words[kHeadWords + i] = load(slot.words[kHeadWords + i]);
        if (slot.version.load(std::memory_order_relaxed) != version || words[0] != database_ || words[1] < openedNs_)
            return false;

        RingChange change;
        change.seq = seq;
        change.root = static_cast<int>(words[2] & 0xFFFFFFFFu);
        const auto type = static_cast<DWORD>(words[2] >> 32);
        const char* packed = reinterpret_cast<const char*>(words + kHeadWords);
        change.keyFold.assign(packed, keyBytes);
        change.nameFold.assign(packed + keyBytes, nameBytes);
        if (type == REG_DWORD)
            change.value = Value::ofNumber(static_cast<DWORD>(words[3] & 0xFFFFFFFFu));
        else if (type == REG_SZ)
            change.value = Value::ofText(text::toWide(std::string_view(packed + keyBytes + nameBytes, textBytes)));
        out.push_back(std::move(change));
    }
    return true;
}

}  // namespace tessaro::registry
