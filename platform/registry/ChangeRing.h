// The newest committed changes of registry.db, in a mapping beside it (registry.changes)
// that every process shares: a writer puts its change there once its commit is visible,
// before it marks the commit, so that the notification threads it wakes find what changed
// without a read transaction. A database read of every watching process at once has them
// all take and drop the same file locks, one after another; here each reads memory.
//
// A change is in the slot of its number (seq modulo the ring's size), guarded by a
// version a reader checks before and after copying it. A change that is not there whole
// (too long for a slot, overwritten, its writer killed before it got there, another
// database under the same path) is simply missing, and the reader asks the database.
#pragma once

#include "platform/registry/Value.h"
#include "platform/registry/ValuePath.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tessaro::registry {

struct RingChange {
    std::int64_t seq = 0;
    int root = 0;
    std::string keyFold, nameFold;
    std::optional<Value> value;  // none: deleted
};

class ChangeRing {
public:
    // The ring of the registry at `database`, whose file is (device, inode); null where it
    // cannot be made (a full disk, a folder that refuses the file).
    static std::unique_ptr<ChangeRing> open(const std::filesystem::path& database, dev_t device, ino_t inode);
    ~ChangeRing();
    ChangeRing(const ChangeRing&) = delete;
    ChangeRing& operator=(const ChangeRing&) = delete;

    void publish(std::int64_t seq, const ValuePath& path, const std::optional<Value>& value);
    // The highest change number published for this database (0: none).
    std::int64_t newest() const;
    // The changes numbered after..upTo, in order; false when one of them is missing. Only
    // changes published since this ring was opened count: a database put under the same
    // name, once the last program holding the old one closed it, may reuse its file's
    // number, but not before what was published for the old one.
    bool read(std::int64_t after, std::int64_t upTo, std::vector<RingChange>& out) const;

    static constexpr std::int64_t kSlots = 256;

private:
    struct Layout;
    ChangeRing(Layout* layout, std::uint64_t database, std::uint64_t openedNs)
        : layout_(layout), database_(database), openedNs_(openedNs) {}

    Layout* layout_;
    std::uint64_t database_;  // which registry.db the changes are of
    std::uint64_t openedNs_;
};

}  // namespace tessaro::registry
