#include "platform/registry/Connection.h"

#include "platform/kernel/Text.h"
#include "platform/registry/RegistryStatus.h"
#include "platform/registry/StoreError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tessaro::registry {
namespace {

std::atomic<unsigned> g_busyTimeoutMs{2000};

// The write-ahead log. SQLite's own checkpoint after a commit is passive: with writers
// and readers of several processes always somewhere in the log it never reaches the end,
// the log is never restarted and grows without bound. Instead, a commit that leaves the
// log past kCheckpointPages restarts it (RESTART: waits briefly for the readers to move
// on and holds the other writers meanwhile). A checkpoint that cannot finish, because a
// reader stays put, is tried again only after kCheckpointRetryPages more, so writes do
// not pay the wait every time. The size limit trims a log restarted in any other way.
constexpr int kCheckpointPages = 1000;
constexpr int kCheckpointRetryPages = 250;
constexpr unsigned kCheckpointWaitMs = 100;
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=4194304";

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_values("
    " root INTEGER NOT NULL, key_fold TEXT NOT NULL, name_fold TEXT NOT NULL,"
    " key TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, ival INTEGER, sval TEXT,"
    " PRIMARY KEY(root, key_fold, name_fold)) WITHOUT ROWID;"
    // Every committed change, in order, so that each process's notification thread sees
    // every write (not only the last of several quick ones). Old rows are pruned.
    "CREATE TABLE IF NOT EXISTS registry_changes("
    " seq INTEGER PRIMARY KEY, root INTEGER NOT NULL, key_fold TEXT NOT NULL,"
    " name_fold TEXT NOT NULL, type INTEGER NOT NULL, ival INTEGER, sval TEXT);";

constexpr const char* kSql[] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT type, ival, sval FROM registry_values WHERE root = ?1 AND key_fold = ?2 AND name_fold = ?3",
    "INSERT INTO registry_values(root, key_fold, name_fold, key, name, type, ival, sval)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(root, key_fold, name_fold)"
    " DO UPDATE SET type = excluded.type, ival = excluded.ival, sval = excluded.sval",
    "DELETE FROM registry_values WHERE root = ?1 AND key_fold = ?2 AND name_fold = ?3",
    "INSERT INTO registry_changes(root, key_fold, name_fold, type, ival, sval) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    "DELETE FROM registry_changes WHERE seq <= ?1",
    "SELECT coalesce(min(seq), 0) FROM registry_changes",
    "SELECT coalesce(max(seq), 0) FROM registry_changes",
    "SELECT seq, root, key_fold, name_fold, type, ival, sval FROM registry_changes WHERE seq > ?1 ORDER BY seq",
    "SELECT root, key, name, type, ival, sval FROM registry_values ORDER BY root, key_fold, name_fold",
};
static_assert(std::size(kSql) == static_cast<std::size_t>(Sql::Count));

std::int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Real time on purpose: the lock belongs to another process, which a test's virtual
// clock does not move.
void pause(std::chrono::microseconds us) { std::this_thread::sleep_for(us); }

}  // namespace

// Waits for another connection's lock in short steps (SQLite's own handler sleeps up to
// 100 ms at a time, far longer than a registry write holds the lock).
int busyHandler(void* self, int attempt) {
    auto* connection = static_cast<Connection*>(self);
    const std::int64_t now = steadyMicros();
    if (attempt == 0) connection->busySinceUs_ = now;
    const unsigned limitMs = connection->checkpointing_ ? kCheckpointWaitMs : g_busyTimeoutMs.load();
    if (now - connection->busySinceUs_ >= static_cast<std::int64_t>(limitMs) * 1000) return 0;
    pause(std::chrono::microseconds(attempt < 10 ? 50 : attempt < 50 ? 250 : 1000));
    return 1;
}

// Called after every commit of this connection, outside any transaction, once the commit
// is visible to readers.
int walCommitted(void* self, sqlite3* db, const char* name, int pages) {
    auto* connection = static_cast<Connection*>(self);
    if (connection->note_ && connection->ring_) {
        // The watchers it wakes read the change from the ring, not from the database.
        connection->ring_->publish(connection->note_->seq, connection->note_->path, connection->note_->value);
    } else {
        // A read here sets one of the WAL's read marks to the new commit, so that the
        // watchers it wakes find one to share instead of all trying to move one at once.
        auto q = connection->query(Sql::MaxSeq);
        (void)q.step();
    }
    connection->note_.reset();
    // The tree reaches the watching processes that hold a slot soonest; the mark below is
    // for the others, and for a slot whose relay did not pass the wake on.
    if (connection->wakeTree_) connection->wakeTree_->wakeAfterCommit();
    connection->announceCommit();  // before a checkpoint, which can wait for readers
    if (pages < connection->nextCheckpointPages_) return SQLITE_OK;
    connection->checkpointing_ = true;
    int logPages = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, &logPages, &done);
    connection->checkpointing_ = false;
    connection->nextCheckpointPages_ = rc == SQLITE_OK ? kCheckpointPages : pages + kCheckpointRetryPages;
    // The commit itself has succeeded whatever the checkpoint did.
    return SQLITE_OK;
}

void setBusyTimeoutMs(unsigned ms) { g_busyTimeoutMs.store(ms); }
unsigned busyTimeoutMs() { return g_busyTimeoutMs.load(); }

Query::~Query() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Query& Query::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

Query& Query::bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::bindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

int Query::step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

bool Query::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

Value Query::value(int firstColumn) const {
    Value v;
    v.type = static_cast<DWORD>(integer(firstColumn));
    if (v.type == REG_DWORD)
        v.number = static_cast<DWORD>(integer(firstColumn + 1));
    else
        v.text = tessaro::text::toWide(text(firstColumn + 2));
    return v;
}

Connection::Connection(sqlite3* db, std::filesystem::path path, DatabaseName name)
    : db_(db), path_(std::move(path)), name_(std::move(name)) {}

Connection::~Connection() {
    if (!db_) return;
    for (auto* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Connection::abandon() {
    db_ = nullptr;
    statements_.fill(nullptr);
}

namespace {
bool needsReopen(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
        return true;
    default:
        return false;
    }
}
}  // namespace

HRESULT Connection::fail(int rc) {
    if (needsReopen(rc)) broken_ = true;
    const char* message = db_ ? sqlite3_errmsg(db_) : nullptr;
    return reportStoreFailure(path_, rc, message ? message : sqlite3_errstr(rc));
}

Query Connection::query(Sql which) {
    auto& statement = statements_[static_cast<std::size_t>(which)];
    if (!statement && sqlite3_prepare_v3(db_, kSql[static_cast<std::size_t>(which)], -1, SQLITE_PREPARE_PERSISTENT,
                                         &statement, nullptr) != SQLITE_OK)
        statement = nullptr;  // step() then answers SQLITE_MISUSE
    return Query(statement);
}

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& path, HRESULT& hr) {
    DatabaseName name = databaseName(path);
    if (name.name.empty()) {
        hr = reportStoreFailure(path, SQLITE_CANTOPEN,
                                "its folder cannot be opened: " + std::string(std::strerror(errno)));
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.name.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, name.vfs);
    std::unique_ptr<Connection> connection(new Connection(db, path, std::move(name)));
    if (rc != SQLITE_OK) {
        hr = connection->fail(rc);
        return nullptr;
    }
    hr = connection->setUp();
    if (FAILED(hr)) return nullptr;
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0) {
        connection->device_ = file.st_dev;
        connection->inode_ = file.st_ino;
        connection->ring_ = ChangeRing::open(connection->name_.name, file.st_dev, file.st_ino);
        // Its sleepers read what woke them from the ring: no ring, no tree.
        if (connection->ring_) connection->wakeTree_ = WakeTree::open(connection->name_.name);
    }
    return connection;
}

// A commit writes its frames to the WAL before it publishes them in the shared-memory
// index, and the watchers' inotify follows neither: a watcher woken by the frames would look
// too early, and every frame would wake every watcher while the commit is still going on.
// Touching the WAL once the commit is published gives each watcher one event that comes
// after it. The name SQLite was given reaches the file in a folder of any depth.
void Connection::announceCommit() const {
    (void)::utimensat(AT_FDCWD, (name_.name + "-wal").c_str(), nullptr, 0);
}

void Connection::noteChange(std::int64_t seq, const ValuePath& path, const std::optional<Value>& value) {
    note_ = Note{seq, path, value};
}

bool Connection::replaced() const {
    struct stat file {};
    return ::stat(path_.c_str(), &file) != 0 || file.st_dev != device_ || file.st_ino != inode_;
}

HRESULT Connection::setUp() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, busyHandler, this);

    // Reading the journal mode is the first access to the file: a corrupt file or a
    // foreign one fails here, before anything could be written to it.
    auto journalMode = [this](const char* sql, std::string& mode) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                mode = text ? text : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        return rc;
    };
    std::string mode;
    int rc = journalMode("PRAGMA journal_mode", mode);
    // Concurrent first opens of a brand-new file can meet a BUSY that the busy handler is
    // not asked about; retry for a while.
    for (int attempt = 0; rc == SQLITE_OK && mode != "wal"; ++attempt) {
        rc = journalMode("PRAGMA journal_mode=WAL", mode);
        if ((rc & 0xFF) == SQLITE_BUSY && attempt < 200) {
            pause(std::chrono::milliseconds(5));
            rc = SQLITE_OK;
            mode.clear();
        } else if (rc == SQLITE_OK && mode != "wal") {
            return reportStoreFailure(path_, SQLITE_CANTOPEN, "the file does not accept write-ahead logging");
        }
    }
    if (rc != SQLITE_OK) return fail(rc);

    // Committed writes survive a crash of any program (kill -9); only a power cut of the
    // host could lose the last ones.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_exec(db_, kJournalSizeLimit, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    nextCheckpointPages_ = kCheckpointPages;
    sqlite3_wal_hook(db_, walCommitted, this);

    // Create the tables only when missing, so that a registry another program holds
    // locked can still be read.
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                            " AND name IN ('registry_values', 'registry_changes')",
                            -1, &statement, nullptr);
    int tables = 0;
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        tables = sqlite3_column_int(statement, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) return fail(rc);
    if (tables == 2) return S_OK;

    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const HRESULT hr = fail(rc);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return hr;
    }
    return S_OK;
}

Transaction::~Transaction() {
    if (!active_) return;
    connection_.forgetChange();
    connection_.query(Sql::Rollback).step();
}

HRESULT Transaction::begin() {
    connection_.forgetChange();
    const int rc = connection_.query(immediate_ ? Sql::BeginImmediate : Sql::Begin).step();
    if (rc != SQLITE_DONE) return connection_.fail(rc);
    active_ = true;
    return S_OK;
}

HRESULT Transaction::commit() {
    const int rc = connection_.query(Sql::Commit).step();
    if (rc != SQLITE_DONE) return connection_.fail(rc);
    active_ = false;
    return S_OK;
}

}  // namespace tessaro::registry
