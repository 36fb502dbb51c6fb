// One SQLite connection to registry.db with its prepared statements. A connection is used
// by one thread at a time (the store's lock, or the notification thread that owns it).
#pragma once

#include "platform/registry/ChangeRing.h"
#include "platform/registry/DatabaseName.h"
#include "platform/registry/Value.h"
#include "platform/registry/ValuePath.h"
#include "platform/registry/WakeTree.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro::registry {

enum class Sql {
    Begin,
    BeginImmediate,
    Commit,
    Rollback,
    SelectValue,
    UpsertValue,
    DeleteValue,
    InsertChange,
    PruneChanges,
    MinSeq,
    MaxSeq,
    ChangesSince,
    ListValues,
    Count
};

// A bound, stepping use of a prepared statement. It resets the statement when it goes out
// of scope: a statement left un-reset keeps its read snapshot, so the connection would
// never see another process's writes again.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, std::int64_t value);
    Query& bind(int index, const std::string& text);
    Query& bindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    // A value from three columns: type, number, text.
    Value value(int firstColumn) const;

private:
    sqlite3_stmt* statement_;
};

class Connection {
public:
    // Opens (creating when missing) the registry at `path`: WAL mode, the busy handler and
    // the tables. Returns null after reporting the failure; `hr` gets its HRESULT.
    static std::unique_ptr<Connection> open(const std::filesystem::path& path, HRESULT& hr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::filesystem::path& path() const { return path_; }
    Query query(Sql which);
    std::int64_t lastInsertId() const;
    // Tells the other processes' notification threads that a commit of this connection is
    // now visible to readers (see Connection.cpp).
    void announceCommit() const;
    // The change the open write transaction makes, put in the change ring once its commit
    // is visible and before it is announced; forgotten when the transaction rolls back.
    void noteChange(std::int64_t seq, const ValuePath& path, const std::optional<Value>& value);
    void forgetChange() { note_.reset(); }
    // The ring of this database's newest changes; null where it could not be made.
    const ChangeRing* ring() const { return ring_.get(); }
    // Who wakes whom after a commit of this database; null without the ring or its file.
    WakeTree* wakeTree() const { return wakeTree_.get(); }
    // Reports the connection's current error for result code rc; returns E_FAIL.
    HRESULT fail(int rc);
    // Forgets the connection without closing it (a forked child must not close the
    // parent's connection: closing can checkpoint and delete the WAL under the parent).
    void abandon();

    // After a failure that a corrupt, unreadable or vanished file causes, the connection is
    // worth reopening; a busy database is retried on the same connection.
    bool broken() const { return broken_; }
    // The path no longer names the file this connection opened (the device folder was
    // emptied or the file replaced): its reads and writes would go to a file nobody else
    // sees, so it is worth reopening.
    bool replaced() const;

private:
    Connection(sqlite3* db, std::filesystem::path path, DatabaseName name);
    HRESULT setUp();

    sqlite3* db_;
    std::filesystem::path path_;
    DatabaseName name_;  // outlives db_: its folder handle is in the names SQLite uses
    std::array<sqlite3_stmt*, static_cast<std::size_t>(Sql::Count)> statements_{};
    // State of the busy handler's current wait.
    std::int64_t busySinceUs_ = 0;
    bool checkpointing_ = false;
    // WAL size (pages) at which this connection next tries to empty the log.
    int nextCheckpointPages_ = 0;
    bool broken_ = false;
    // The file's identity when it was opened.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::unique_ptr<ChangeRing> ring_;
    std::unique_ptr<WakeTree> wakeTree_;
    struct Note {
        std::int64_t seq;
        ValuePath path;
        std::optional<Value> value;
    };
    std::optional<Note> note_;
    friend int busyHandler(void*, int);
    friend int walCommitted(void*, sqlite3*, const char*, int);
};

// Rolls back on scope exit unless committed.
class Transaction {
public:
    Transaction(Connection& connection, bool immediate) : connection_(connection), immediate_(immediate) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    HRESULT begin();
    HRESULT commit();

private:
    Connection& connection_;
    bool immediate_;
    bool active_ = false;
};

}  // namespace tessaro::registry
