/*
 * Turns SQLite failures into a readable message, keeps the latest one for storeError() and gives
 * the registry call its E_FAIL. The message and the failing flag change together under g_mutex,
 * and a later success clears both. The flag is atomic so that a success can look at it without
 * taking the lock.
 */
#include "platform/registry/StoreError.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "platform/registry/RegistryStatus.h"

#include <atomic>
#include <mutex>

#include <sqlite3.h>

namespace tessaro::registry {
namespace {

std::mutex g_mutex;
std::string g_lastError;      // guarded by g_mutex
std::atomic<bool> g_failing{false};

std::string explain(const std::filesystem::path& path, int sqliteCode, const std::string& detail) {
    const std::string where = "cannot use the registry " + path.string() + ": ";
    // The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // masks to 5, SQLITE_BUSY.
    switch (sqliteCode & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return where + "the file is damaged or is not a registry (" + detail +
               "); move it away to start again with an empty registry";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return where + "it is locked by another program (" + detail + ")";
    case SQLITE_CANTOPEN:
        return where + "the file cannot be opened (" + detail + ")";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return where + "the file cannot be written (" + detail + ")";
    case SQLITE_FULL:
        return where + "the disk is full (" + detail + ")";
    default:
        return where + detail;
    }
}

}  // namespace

HRESULT reportStoreFailure(const std::filesystem::path& path, int sqliteCode, const std::string& detail) {
    std::string message = explain(path, sqliteCode, detail);
    bool fresh = false;
    {
        std::lock_guard lock(g_mutex);
        // Compared with the latest message only, so failures A, B, A log three lines and A, A logs
        // one. Deciding under the lock lets one of two threads with the same failure log it.
        fresh = message != g_lastError;
        g_lastError = message;
        g_failing.store(true, std::memory_order_release);
    }
    // One debug line per distinct failure, not one per call: a program polling a locked
    // registry must not flood the log.
    if (fresh) OutputDebugStringW((L"[REGISTRY] " + text::toWide(message) + L"\r\n").c_str());
    return E_FAIL;
}

void reportStoreSuccess() {
    // The usual case, with no failure recorded, leaves here without touching the mutex. After a
    // clear, the same failure counts as fresh and is logged again.
    if (!g_failing.load(std::memory_order_acquire)) return;
    std::lock_guard lock(g_mutex);
    g_lastError.clear();
    g_failing.store(false, std::memory_order_release);
}

std::string storeError() {
    std::lock_guard lock(g_mutex);
    return g_lastError;
}

}  // namespace tessaro::registry
