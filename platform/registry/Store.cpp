/*
 * Reads, writes, deletes and lists registry values through one SQLite connection that the process
 * keeps between calls. Public operations first go through connect(), which reuses that connection
 * or replaces it. A write or delete changes the value and appends a numbered change row in the
 * same transaction, then wakes the notification thread once the commit is done. The methods take
 * no lock themselves although they share connection_ and pid_; storeLock() hands the mutex to the
 * caller.
 */
#include "platform/registry/Store.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Connection.h"
#include "platform/registry/Notifier.h"
#include "platform/registry/StoreError.h"

#include <mutex>

#include <sqlite3.h>
#include <unistd.h>

namespace tessaro::registry {
namespace {

std::mutex g_storeMutex;

// Fills parameters 1 to 3, the folded identity of a value; statements with more parameters
// continue at 4.
void bindPath(Query& q, const ValuePath& path) {
    q.bind(1, static_cast<std::int64_t>(path.root)).bind(2, path.keyFold).bind(3, path.nameFold);
}

// SELECT type, ival, sval for one value; rc is SQLITE_DONE or an error.
int selectValue(Connection& connection, const ValuePath& path, std::optional<Value>& out) {
    auto q = connection.query(Sql::SelectValue);
    bindPath(q, path);
    const int rc = q.step();
    if (rc == SQLITE_ROW) {
        out = q.value(0);
        return SQLITE_DONE;
    }
    // No row is not an error: rc is SQLITE_DONE here, and the empty optional is what tells the
    // caller the value is missing.
    out.reset();
    return rc;
}

// A query without a row also returns SQLITE_DONE but leaves out untouched, so the caller's initial
// value stands.
int selectInteger(Connection& connection, Sql which, std::int64_t& out) {
    auto q = connection.query(which);
    const int rc = q.step();
    if (rc != SQLITE_ROW) return rc;
    out = q.integer(0);
    return SQLITE_DONE;
}

}  // namespace

Store& store() {
    static Store* instance = new Store();  // lives as long as the process
    return *instance;
}

std::unique_lock<std::mutex> storeLock() { return std::unique_lock(g_storeMutex); }

HRESULT Store::connect() {
    // The cheap form of the folder on every call; the folder is created only for a new
    // connection.
    const auto path = device::folderPath() / "registry.db";
    // Has to come before the reuse test below, which does not compare process ids.
    if (connection_ && pid_ != ::getpid()) {
        connection_->abandon();  // the parent's connection, inherited through fork()
        connection_.reset();
    }
    // A connection that found the file damaged, or whose file was removed or replaced, is
    // opened afresh (never in the middle of a call: statements and transactions still use
    // it until the call returns).
    if (connection_ && connection_->path() == path && !connection_->broken() && !connection_->replaced()) return S_OK;
    connection_.reset();
    device::folder();
    HRESULT hr = S_OK;
    // A failed open leaves connection_ null, so the next call tries again.
    connection_ = Connection::open(path, hr);
    pid_ = ::getpid();
    return connection_ ? S_OK : hr;
}

HRESULT Store::read(const ValuePath& path, std::optional<Value>& out) {
    if (HRESULT hr = connect(); FAILED(hr)) return hr;
    const int rc = selectValue(*connection_, path, out);
    if (rc != SQLITE_DONE) return connection_->fail(rc);
    // A missing value gets here too: the result is S_OK with out empty.
    reportStoreSuccess();
    return S_OK;
}

HRESULT Store::readBaseline(const ValuePath& path, Baseline& out) {
    if (HRESULT hr = connect(); FAILED(hr)) return hr;
    // Number and value must come from one snapshot. If change 8 were committed between the two
    // reads, the baseline could pair number 7 with the value of change 8, and accept() would then
    // see no difference when it reached that change.
    Transaction transaction(*connection_, false);
    if (HRESULT hr = transaction.begin(); FAILED(hr)) return hr;
    int rc = selectInteger(*connection_, Sql::MaxSeq, out.seq);
    if (rc == SQLITE_DONE) rc = selectValue(*connection_, path, out.value);
    if (rc != SQLITE_DONE) return connection_->fail(rc);
    if (HRESULT hr = transaction.commit(); FAILED(hr)) return hr;
    out.database = connection_->path();
    reportStoreSuccess();
    return S_OK;
}

// Runs inside the caller's write transaction and does not connect. An empty value records a
// deletion: type REG_NONE with both data columns null, which the notifier turns back into an empty
// value.
HRESULT Store::logChange(const ValuePath& path, const std::optional<Value>& value) {
    std::int64_t seq = 0;
    {
        auto q = connection_->query(Sql::InsertChange);
        bindPath(q, path);
        q.bind(4, static_cast<std::int64_t>(value ? value->type : REG_NONE));
        if (value && value->type == REG_DWORD)
            q.bind(5, static_cast<std::int64_t>(value->number));
        else
            q.bindNull(5);
        if (value && value->type == REG_SZ)
            q.bind(6, text::toUtf8(value->text));
        else
            q.bindNull(6);
        if (const int rc = q.step(); rc != SQLITE_DONE) return connection_->fail(rc);
    }
    // The row id of the insert is the change number that registrations compare with seenSeq.
    seq = connection_->lastInsertId();
    connection_->noteChange(seq, path, value);
    // Keeps the log bounded: at number kChangesKept + 5 the bound passed is 5. A registration that
    // has fallen behind the remaining rows is compared with the current value instead.
    if (seq > kChangesKept) {
        auto q = connection_->query(Sql::PruneChanges);
        q.bind(1, seq - kChangesKept);
        if (const int rc = q.step(); rc != SQLITE_DONE) return connection_->fail(rc);
    }
    return S_OK;
}

HRESULT Store::write(const ValuePath& path, const Value& value) {
    if (HRESULT hr = connect(); FAILED(hr)) return hr;
    {
        // Read-modify-write: IMMEDIATE takes the write lock first. A deferred transaction
        // that has read cannot wait for the lock and would fail with BUSY at once.
        Transaction transaction(*connection_, true);
        if (HRESULT hr = transaction.begin(); FAILED(hr)) return hr;
        std::optional<Value> old;
        if (int rc = selectValue(*connection_, path, old); rc != SQLITE_DONE) return connection_->fail(rc);
        // An equal value adds no change row and wakes nobody, so rewriting it runs no callback.
        if (old && *old == value) {
            reportStoreSuccess();
            return S_OK;  // the transaction rolls back: nothing was written
        }
        {
            auto q = connection_->query(Sql::UpsertValue);
            bindPath(q, path);
            q.bind(4, path.key).bind(5, path.name).bind(6, static_cast<std::int64_t>(value.type));
            if (value.type == REG_DWORD)
                q.bind(7, static_cast<std::int64_t>(value.number)).bindNull(8);
            else
                q.bindNull(7).bind(8, text::toUtf8(value.text));
            if (const int rc = q.step(); rc != SQLITE_DONE) return connection_->fail(rc);
        }
        // Same transaction as the value, so other processes see both or neither.
        if (HRESULT hr = logChange(path, value); FAILED(hr)) return hr;
        if (HRESULT hr = transaction.commit(); FAILED(hr)) return hr;
    }
    reportStoreSuccess();
    // Only after the commit: a thread woken earlier could look before the change is visible.
    wakeNotifier();
    return S_OK;
}

HRESULT Store::remove(const ValuePath& path) {
    if (HRESULT hr = connect(); FAILED(hr)) return hr;
    {
        Transaction transaction(*connection_, true);
        if (HRESULT hr = transaction.begin(); FAILED(hr)) return hr;
        std::optional<Value> old;
        if (int rc = selectValue(*connection_, path, old); rc != SQLITE_DONE) return connection_->fail(rc);
        // A missing value is an answer, not a store failure, so the success is reported although
        // the call returns an error.
        if (!old) {
            reportStoreSuccess();
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
        {
            auto q = connection_->query(Sql::DeleteValue);
            bindPath(q, path);
            if (const int rc = q.step(); rc != SQLITE_DONE) return connection_->fail(rc);
        }
        if (HRESULT hr = logChange(path, std::nullopt); FAILED(hr)) return hr;
        if (HRESULT hr = transaction.commit(); FAILED(hr)) return hr;
    }
    reportStoreSuccess();
    wakeNotifier();
    return S_OK;
}

HRESULT Store::list(std::vector<StoredValue>& out) {
    out.clear();
    if (HRESULT hr = connect(); FAILED(hr)) return hr;
    // A single SELECT reads one snapshot, so no explicit transaction is needed.
    auto q = connection_->query(Sql::ListValues);
    int rc;
    while ((rc = q.step()) == SQLITE_ROW)
        out.push_back({static_cast<int>(q.integer(0)), text::toWide(q.text(1)), text::toWide(q.text(2)), q.value(3)});
    if (rc != SQLITE_DONE) {
        // Drops the rows already collected, so a failure never leaves a partial list.
        out.clear();
        return connection_->fail(rc);
    }
    reportStoreSuccess();
    return S_OK;
}

}  // namespace tessaro::registry
