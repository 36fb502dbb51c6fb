// One RegistryNotifyCallback registration and the rule that decides whether a change of
// its value runs the callback.
#pragma once

#include "platform/registry/Value.h"
#include "platform/registry/ValuePath.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tessaro::registry {

struct Registration {
    HREGNOTIFY handle = nullptr;
    ValuePath path;
    std::filesystem::path database;
    DWORD mask = 0xFFFFFFFFu;
    REGISTRYNOTIFYCALLBACK callback = nullptr;
    DWORD userData = 0;
    // Touched only by the notification thread once the registration is published.
    std::optional<Value> last;  // the value the callback last saw (or the value at registration)
    std::int64_t seenSeq = 0;   // the last change number looked at
    // Guarded by the notifier's lock.
    bool closed = false;

    // Takes the value after a change and answers whether the callback runs for it.
    // REG_CT_ANYCHANGE: a DWORD notifies when a bit under the mask changes; a string when
    // its text changes (the mask does not apply to strings); creating a value, deleting it
    // and changing its type always notify.
    bool accept(const std::optional<Value>& now) {
        const bool notify = differs(last, now);
        last = now;
        return notify;
    }

private:
    bool differs(const std::optional<Value>& before, const std::optional<Value>& after) const {
        if (!before || !after) return before.has_value() != after.has_value();
        if (before->type != after->type) return true;
        if (after->type == REG_DWORD) return ((before->number ^ after->number) & mask) != 0;
        return before->text != after->text;
    }
};

}  // namespace tessaro::registry
