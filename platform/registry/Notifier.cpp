#include "platform/registry/Notifier.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/registry/ChangeWaiter.h"
#include "platform/registry/Connection.h"

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

// With inotify working every commit wakes the thread at once; the poll only covers a
// folder where inotify is unavailable, a watch that was lost, or a commit whose writer died
// before it could mark it (see below).
constexpr int kFallbackPollMs = 1000;
// A writer marks each commit once it is visible to readers (Connection::announceCommit),
// and the mark is what wakes the thread: never the WAL frames, which are written before the
// commit is visible, and whose every write would wake every watching process while the
// writer is still committing. Other events (files created, moved or closed) can come before
// what they announce is visible, so a wake by one that finds nothing looks again shortly,
// and again later for a writer that was held up in between: finishing a commit only
// touches the shared-memory index, which no file event or file stamp shows.
constexpr int kRecheckMs[] = {2, 20, 200, 1000};
constexpr int kNoRecheck = static_cast<int>(std::size(kRecheckMs));

// HREGNOTIFY handles live in the kernel's handle table.
class NotificationObject final : public kernel::KernelObject {
public:
    void onClose() override;
    std::atomic<HANDLE> handle{nullptr};
};

struct Event {
    std::shared_ptr<Registration> registration;
    std::optional<Value> value;
};

class Notifier {
public:
    Notifier() : pid(::getpid()) {}
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    HRESULT add(std::shared_ptr<Registration> registration);
    bool remove(HREGNOTIFY handle, bool waitForCallback);
    void poke() {
        if (started_.load(std::memory_order_acquire)) waiter_.poke();
    }
    void stop();

    const pid_t pid;

private:
    void run();
    bool scan(Connection& connection, bool ringFirst);
    bool scanRing(const ChangeRing& ring, const std::vector<std::shared_ptr<Registration>>& active,
                  std::vector<Event>& events, std::int64_t& newest);
    void fire(const std::vector<Event>& events);
    void takeSlot(Connection* connection);
    void leaveSlot(Connection* connection);

    std::mutex mutex_;
    std::condition_variable callbackDone_;
    std::map<HREGNOTIFY, std::shared_ptr<Registration>> registrations_;
    std::filesystem::path target_;             // the registry the thread serves
    const Registration* running_ = nullptr;    // whose callback runs now
    bool stopping_ = false;
    std::thread thread_;
    std::thread::id threadId_;
    std::atomic<bool> started_{false};
    ChangeWaiter waiter_;                      // used by the thread; poke() from anywhere
    std::int64_t lastMaxSeq_ = -1;             // thread only
    int slot_ = WakeTree::kNoSlot;             // thread only: its slot of the wake tree
};

std::mutex g_instanceMutex;
std::atomic<Notifier*> g_instance{nullptr};

// Ends the notification thread when the process exits, before the statics it may use.
struct ShutdownAtExit {
    ~ShutdownAtExit() {
        Notifier* notifier = g_instance.load();
        if (notifier && notifier->pid == ::getpid()) notifier->stop();
    }
};

Notifier& notifier() {
    Notifier* current = g_instance.load(std::memory_order_acquire);
    if (current && current->pid == ::getpid()) return *current;
    std::lock_guard lock(g_instanceMutex);
    current = g_instance.load();
    if (!current || current->pid != ::getpid()) {
        // The kernel's handle table must outlive the thread: touch it before the guard
        // is constructed so that it is destroyed after the guard has stopped the thread.
        kernel::lookupObject(nullptr);
        static ShutdownAtExit guard;
        // A forked child inherits the parent's notifier without its thread; it is left
        // alone (never destroyed) and the child gets its own.
        current = new Notifier();
        g_instance.store(current, std::memory_order_release);
    }
    return *current;
}

void NotificationObject::onClose() {
    // CloseHandle on a notification handle: stop its callbacks, without waiting (the
    // kernel may hold its lock here, and a running callback may need it).
    notifier().remove(handle.load(), false);
}

HRESULT Notifier::add(std::shared_ptr<Registration> registration) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return E_FAIL;
        target_ = registration->database;  // the newest registration's device folder wins
        const HREGNOTIFY handle = registration->handle;
        registrations_[handle] = std::move(registration);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
            threadId_ = thread_.get_id();
            started_.store(true, std::memory_order_release);
        }
    }
    // A change committed while the registration was being made may already have woken the
    // thread: make it look once more.
    waiter_.poke();
    return S_OK;
}

bool Notifier::remove(HREGNOTIFY handle, bool waitForCallback) {
    std::unique_lock lock(mutex_);
    const auto found = registrations_.find(handle);
    if (found == registrations_.end()) return false;
    const std::shared_ptr<Registration> registration = found->second;
    registration->closed = true;
    registrations_.erase(found);
    if (waitForCallback && std::this_thread::get_id() != threadId_)
        callbackDone_.wait(lock, [&] { return running_ != registration.get(); });
    return true;
}

void Notifier::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    waiter_.poke();
    if (!thread_.joinable()) return;
    if (std::this_thread::get_id() == thread_.get_id())
        thread_.detach();  // exit() called from inside a callback
    else
        thread_.join();
}

namespace {

// What the registry files look like on disk: every commit writes the WAL, so an unchanged
// stamp means nothing was committed since it was taken.
struct FileStamp {
    struct stat db{}, wal{};
    bool dbOk = false, walOk = false;

    static bool same(const struct stat& a, const struct stat& b) {
        return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }
    bool operator==(const FileStamp& o) const {
        return dbOk == o.dbOk && walOk == o.walOk && (!dbOk || same(db, o.db)) && (!walOk || same(wal, o.wal));
    }
};

FileStamp stampOf(const std::filesystem::path& database) {
    FileStamp stamp;
    stamp.dbOk = ::stat(database.c_str(), &stamp.db) == 0;
    stamp.walOk = ::stat((database.string() + "-wal").c_str(), &stamp.wal) == 0;
    return stamp;
}

}  // namespace

void Notifier::run() {
    std::unique_ptr<Connection> connection;
    int recheck = kNoRecheck;
    ChangeWaiter::Wake wake = ChangeWaiter::Wake::Poked;
    FileStamp lastStamp;
    for (;;) {
        std::filesystem::path target;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            target = target_;
        }
        if (!connection || connection->path() != target || connection->broken() || connection->replaced()) {
            leaveSlot(connection.get());  // the tree goes with its connection
            connection.reset();
            waiter_.watchFolder(target.parent_path());  // before reading: no change slips between
            HRESULT hr = S_OK;
            connection = Connection::open(target, hr);
            takeSlot(connection.get());
        }
        // The slow poll only reads the registry when the files changed since it last read
        // (a stat costs far less than a read transaction). Re-checks after a file event
        // always read: the commit may have become visible without another write. Reads
        // woken by an event leave the stamp alone: the poll after them reads once more.
        const bool fallbackPoll = wake == ChangeWaiter::Wake::Timeout && recheck == kNoRecheck;
        if (fallbackPoll) {
            const FileStamp stamp = stampOf(target);
            if (connection && stamp == lastStamp) {
                wake = waiter_.wait(kFallbackPollMs);
                continue;
            }
            lastStamp = stamp;
        }
        // A wake by a commit's mark (or by this process's own write) comes after the
        // change was put in the ring; any other wake may be for a change that never got
        // there, and asks the database.
        const bool ringFirst = wake == ChangeWaiter::Wake::Committed || wake == ChangeWaiter::Wake::Poked;
        const bool progressed = connection && scan(*connection, ringFirst);
        if (progressed)
            recheck = kNoRecheck;
        else if (wake == ChangeWaiter::Wake::FileChanged)
            recheck = 0;
        else if (wake == ChangeWaiter::Wake::Timeout && recheck < kNoRecheck)
            ++recheck;
        wake = waiter_.wait(recheck < kNoRecheck ? kRecheckMs[recheck] : kFallbackPollMs);
    }
    leaveSlot(connection.get());
}

// A slot of the wake tree, where the kernel lets the thread sleep on it: the writers wake
// the thread through it sooner than through the folder's events, and it passes each wake on.
void Notifier::takeSlot(Connection* connection) {
    WakeTree* tree = connection ? connection->wakeTree() : nullptr;
    if (!tree || !ChangeWaiter::canWaitOnWords()) return;
    slot_ = tree->claim(pid);
    if (slot_ != WakeTree::kNoSlot) waiter_.watchSlot(tree, slot_);
}

void Notifier::leaveSlot(Connection* connection) {
    if (slot_ == WakeTree::kNoSlot) return;
    waiter_.watchSlot(nullptr, WakeTree::kNoSlot);
    if (connection && connection->wakeTree()) connection->wakeTree()->release(slot_, pid);
    slot_ = WakeTree::kNoSlot;
}

namespace {

int selectInteger(Connection& connection, Sql which, std::int64_t& out) {
    auto q = connection.query(which);
    const int rc = q.step();
    if (rc == SQLITE_ROW) out = q.integer(0);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int selectValue(Connection& connection, const ValuePath& path, std::optional<Value>& out) {
    auto q = connection.query(Sql::SelectValue);
    q.bind(1, static_cast<std::int64_t>(path.root)).bind(2, path.keyFold).bind(3, path.nameFold);
    const int rc = q.step();
    out.reset();
    if (rc == SQLITE_ROW) out = q.value(0);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

}  // namespace

// The changes after what each registration has seen, from the ring alone; false when the
// ring does not hold all of them (the database is asked then).
bool Notifier::scanRing(const ChangeRing& ring, const std::vector<std::shared_ptr<Registration>>& active,
                        std::vector<Event>& events, std::int64_t& newest) {
    newest = ring.newest();
    std::int64_t from = newest;
    for (const auto& registration : active) {
        if (registration->seenSeq > newest) return false;  // another database, or a ring begun again
        from = std::min(from, registration->seenSeq);
    }
    std::vector<RingChange> changes;
    if (!ring.read(from, newest, changes)) return false;
    for (const RingChange& change : changes) {
        for (const auto& registration : active) {
            const ValuePath& path = registration->path;
            if (change.seq <= registration->seenSeq || path.root != change.root || path.keyFold != change.keyFold ||
                path.nameFold != change.nameFold)
                continue;
            if (registration->accept(change.value)) events.push_back({registration, change.value});
        }
    }
    for (const auto& registration : active) registration->seenSeq = std::max(registration->seenSeq, newest);
    return true;
}

// Reads, in one snapshot, every change after what each registration has seen and decides
// which callbacks run. Returns whether there was anything new.
bool Notifier::scan(Connection& connection, bool ringFirst) {
    std::vector<std::shared_ptr<Registration>> active;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, registration] : registrations_)
            if (!registration->closed && registration->database == connection.path()) active.push_back(registration);
    }
    if (active.empty()) return false;

    std::vector<Event> events;
    if (std::int64_t newest = 0; ringFirst && connection.ring() && scanRing(*connection.ring(), active, events, newest)) {
        fire(events);
        const bool progressed = newest != lastMaxSeq_;
        lastMaxSeq_ = newest;
        return progressed;
    }
    std::int64_t minSeq = 0, maxSeq = 0;
    {
        Transaction transaction(connection, false);
        if (FAILED(transaction.begin())) return false;
        int rc = selectInteger(connection, Sql::MinSeq, minSeq);
        if (rc == SQLITE_DONE) rc = selectInteger(connection, Sql::MaxSeq, maxSeq);
        if (rc != SQLITE_DONE) {
            connection.fail(rc);
            return false;
        }

        std::int64_t from = std::numeric_limits<std::int64_t>::max();
        for (const auto& registration : active) {
            // History this registration needs is gone (pruned, or the file was replaced):
            // compare with the value as it is now.
            if (registration->seenSeq > maxSeq || minSeq > registration->seenSeq + 1) {
                std::optional<Value> now;
                if (selectValue(connection, registration->path, now) != SQLITE_DONE) continue;
                if (registration->accept(now)) events.push_back({registration, now});
                registration->seenSeq = maxSeq;
            } else if (registration->seenSeq < maxSeq) {
                from = std::min(from, registration->seenSeq);
            }
        }

        bool complete = true;
        if (from != std::numeric_limits<std::int64_t>::max()) {
            auto q = connection.query(Sql::ChangesSince);
            q.bind(1, from);
            while ((rc = q.step()) == SQLITE_ROW) {
                const std::int64_t seq = q.integer(0);
                const int root = static_cast<int>(q.integer(1));
                const std::string keyFold = q.text(2), nameFold = q.text(3);
                std::optional<Value> value;
                if (q.integer(4) != REG_NONE) value = q.value(4);
                for (const auto& registration : active) {
                    const ValuePath& path = registration->path;
                    if (seq <= registration->seenSeq || path.root != root || path.keyFold != keyFold ||
                        path.nameFold != nameFold)
                        continue;
                    if (registration->accept(value)) events.push_back({registration, value});
                }
            }
            if (rc != SQLITE_DONE) {
                connection.fail(rc);
                complete = false;
            }
        }
        if (complete) {
            for (const auto& registration : active)
                registration->seenSeq = std::max(registration->seenSeq, maxSeq);
            transaction.commit();
        }
    }
    fire(events);
    const bool progressed = maxSeq != lastMaxSeq_;
    lastMaxSeq_ = maxSeq;
    return progressed;
}

void Notifier::fire(const std::vector<Event>& events) {
    for (const auto& event : events) {
        const Registration& registration = *event.registration;
        {
            std::lock_guard lock(mutex_);
            if (registration.closed || stopping_) continue;
            running_ = &registration;
        }
        if (!event.value) {
            registration.callback(registration.handle, registration.userData, nullptr, 0);
        } else if (event.value->type == REG_DWORD) {
            const DWORD number = event.value->number;
            registration.callback(registration.handle, registration.userData,
                                  reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else {
            const std::wstring& text = event.value->text;
            registration.callback(registration.handle, registration.userData,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<UINT>((text.size() + 1) * sizeof(wchar_t)));
        }
        {
            std::lock_guard lock(mutex_);
            running_ = nullptr;
        }
        callbackDone_.notify_all();
    }
}

}  // namespace

HRESULT addRegistration(std::shared_ptr<Registration> registration, HREGNOTIFY* handle) {
    auto object = std::make_shared<NotificationObject>();
    const HANDLE h = kernel::registerObject(object);
    object->handle.store(h);
    registration->handle = h;
    if (const HRESULT hr = notifier().add(std::move(registration)); FAILED(hr)) {
        CloseHandle(h);
        return hr;
    }
    *handle = h;
    return S_OK;
}

HRESULT removeRegistration(HREGNOTIFY handle) {
    if (!kernel::lookup<NotificationObject>(handle)) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    notifier().remove(handle, true);
    CloseHandle(handle);
    return S_OK;
}

void wakeNotifier() {
    Notifier* current = g_instance.load(std::memory_order_acquire);
    if (current && current->pid == ::getpid()) current->poke();
}

}  // namespace tessaro::registry
