// The process's way into registry.db: one connection, used under a lock by every thread
// that calls the registry, reopened when the device folder changes, after a fork, or after
// the file was found damaged (so that a repaired file is picked up).
#pragma once

#include "platform/registry/ValuePath.h"
#include "platform/registry/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaro::registry {

struct StoredValue {
    int root;
    std::wstring key;
    std::wstring name;
    Value value;
};

// Where a registration starts watching: the value then and the last change number.
struct Baseline {
    std::optional<Value> value;
    std::int64_t seq = 0;
    std::filesystem::path database;
};

class Store {
public:
    HRESULT read(const ValuePath& path, std::optional<Value>& out);
    HRESULT readBaseline(const ValuePath& path, Baseline& out);
    // Writes a value; an unchanged value is not written again (and notifies nobody).
    HRESULT write(const ValuePath& path, const Value& value);
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there was no such value.
    HRESULT remove(const ValuePath& path);
    HRESULT list(std::vector<StoredValue>& out);

private:
    HRESULT connect();
    HRESULT logChange(const ValuePath& path, const std::optional<Value>& value);

    std::unique_ptr<class Connection> connection_;
    int pid_ = 0;
};

// The store of this process. Callers hold storeLock() around any use.
Store& store();
std::unique_lock<std::mutex> storeLock();

// Number of change rows kept; a notification thread that falls further behind compares
// the current values instead.
inline constexpr std::int64_t kChangesKept = 4096;

}  // namespace tessaro::registry
