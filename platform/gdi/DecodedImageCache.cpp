// The factory's cache of decoded images.
#include "platform/gdi/DecodedImageCache.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace tessaro::gdi {
namespace {

// Far more than a skin's images (about a quarter of a megabyte decoded), little next to a
// phone's memory.
constexpr std::size_t kDefaultLimit = 8u << 20;

// The hash is kept with the entry so that evicting it can find its place in byHash without hashing
// the bytes again. The cost is fixed when the entry is made, so exactly what was added to kept is
// taken off later.
struct Entry {
    std::vector<std::uint8_t> bytes;
    std::size_t hash = 0;
    std::shared_ptr<const DecodedImage> image;
    std::size_t cost = 0;
};

// Counts what the decoded side holds, so 100 pixels add 400 bytes before the runs and the Entry
// itself. The encoded bytes are not in this sum; insert adds them.
std::size_t costOf(const DecodedImage& image) {
    return image.pixels.size() * sizeof(std::uint32_t) + image.runs.size() * sizeof(DecodedImage::AlphaRun) +
           image.rowRuns.size() * sizeof(std::uint32_t) + sizeof(Entry);
}

}  // namespace

// The lock guards every member here. Each entry in lru has one iterator in byHash, and kept is the
// sum of the entries' costs. List iterators stay valid while other entries come, go or move, which
// is what lets byHash store them.
struct DecodedImageCache::State {
    std::mutex lock;
    std::list<Entry> lru;  // most recently used first
    std::unordered_multimap<std::size_t, std::list<Entry>::iterator> byHash;
    std::size_t kept = 0;
    std::size_t limit = kDefaultLimit;
    int factories = 0;

    // The caller holds the lock.
    void evictTo(std::size_t target) {
        while (kept > target && !lru.empty()) {
            auto last = std::prev(lru.end());
            auto [from, to] = byHash.equal_range(last->hash);
            // Different bytes can share a hash, so the iterator itself is compared. The byHash
            // item goes before the list entry, as erasing the entry would leave its iterator
            // dangling.
            for (auto it = from; it != to; ++it)
                if (it->second == last) {
                    byHash.erase(it);
                    break;
                }
            kept -= last->cost;
            lru.erase(last);
        }
    }
};

DecodedImageCache& DecodedImageCache::instance() {
    static DecodedImageCache* cache = new DecodedImageCache;
    return *cache;
}

DecodedImageCache::State& DecodedImageCache::state() {
    // Never destroyed: images released during process exit may still look here.
    static State* s = new State;
    return *s;
}

std::size_t DecodedImageCache::hashOf(std::span<const std::uint8_t> bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::shared_ptr<const DecodedImage> DecodedImageCache::find(std::span<const std::uint8_t> bytes, std::size_t hash) {
    State& s = state();
    std::lock_guard g(s.lock);
    auto [from, to] = s.byHash.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const Entry& e = *it->second;
        if (e.bytes.size() == bytes.size() && std::memcmp(e.bytes.data(), bytes.data(), bytes.size()) == 0) {
            // Splicing relinks the entry at the front without copying it, so the iterator in
            // byHash stays good. The caller's shared pointer keeps the image alive even if the
            // entry is evicted later.
            s.lru.splice(s.lru.begin(), s.lru, it->second);
            return e.image;
        }
    }
    return nullptr;
}

void DecodedImageCache::insert(std::vector<std::uint8_t> bytes, std::size_t hash, std::shared_ptr<const DecodedImage> image) {
    if (!image) return;
    State& s = state();
    std::lock_guard g(s.lock);
    const std::size_t cost = costOf(*image) + bytes.size();
    // Turning away an image larger than the limit also keeps limit - cost below from wrapping
    // round, as both are unsigned.
    if (s.factories == 0 || cost > s.limit) return;
    auto [from, to] = s.byHash.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if (it->second->bytes == bytes) return;  // another image of the same bytes got there first
    // Room is made before the entry goes in, so kept never passes the limit: with a limit of 100
    // and a cost of 30, older entries go until at most 70 remain.
    s.evictTo(s.limit - cost);
    s.lru.push_front(Entry{std::move(bytes), hash, std::move(image), cost});
    s.byHash.emplace(hash, s.lru.begin());
    s.kept += cost;
}

void DecodedImageCache::factoryCreated() {
    State& s = state();
    std::lock_guard g(s.lock);
    ++s.factories;
}

void DecodedImageCache::factoryReleased() {
    State& s = state();
    std::lock_guard g(s.lock);
    if (--s.factories > 0) return;
    // A release without a matching creation leaves the count at 0, not -1, so the next
    // factoryCreated makes it 1 and insert keeps images again.
    s.factories = 0;
    s.evictTo(0);
}

std::size_t DecodedImageCache::entries() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.lru.size();
}

std::size_t DecodedImageCache::keptBytes() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.kept;
}

void DecodedImageCache::setLimit(std::size_t bytes) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.limit = bytes;
    // A lower limit takes effect at once rather than at the next insert.
    s.evictTo(bytes);
}

}  // namespace tessaro::gdi
