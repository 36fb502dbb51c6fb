/*
 * Keeps the tap subscribers and calls them in the order they subscribed, on the thread that
 * delivers the sound. One lock covers both the list and the callbacks, so a callback that
 * subscribes or unsubscribes would deadlock.
 */
#include "platform/audio/TapList.h"

#include "platform/audio/Audio.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tessaro::audio {
namespace {

struct Subscriber {
    TapId id;
    TapCallback callback;
};

struct Taps {
    // Held while callbacks run, so unsubscribe waits for a delivery in progress.
    std::mutex lock;
    std::vector<Subscriber> subscribers;
    TapId nextId = 1;
    std::atomic<std::size_t> count{0};
};

Taps& taps() {
    static Taps* instance = new Taps;
    return *instance;
}

}  // namespace

TapId subscribeTap(TapCallback callback) {
    auto& t = taps();
    std::lock_guard guard(t.lock);
    const TapId id = t.nextId++;
    t.subscribers.push_back({id, std::move(callback)});
    t.count = t.subscribers.size();
    return id;
}

void unsubscribeTap(TapId id) {
    auto& t = taps();
    std::lock_guard guard(t.lock);
    // An id that is unknown or already removed changes nothing.
    std::erase_if(t.subscribers, [id](const Subscriber& s) { return s.id == id; });
    t.count = t.subscribers.size();
}

bool hasTapSubscribers() { return taps().count.load() > 0; }

void deliverToTaps(const std::int16_t* interleaved, std::size_t frames) {
    auto& t = taps();
    // Spares the producer the lock when nobody listens; a subscriber added just after this check
    // gets its first frames from the next delivery.
    if (t.count.load() == 0) return;
    std::lock_guard guard(t.lock);
    for (auto& subscriber : t.subscribers) subscriber.callback(interleaved, frames);
}

}  // namespace tessaro::audio
