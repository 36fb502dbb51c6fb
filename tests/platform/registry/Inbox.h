// Collects registry callbacks for the tests: every call with its data, the thread it ran
// on, and a way to wait (on real time: the notification thread does not use the kernel
// clock) until enough have arrived.
#pragma once

#include "platform/registry/Registry.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::registry::testing {

struct Seen {
    HREGNOTIFY handle;
    DWORD userData;
    UINT cbData;
    bool hasData;
    std::optional<DWORD> number;     // when cbData is a DWORD's size
    std::optional<std::wstring> text;
    std::thread::id thread;
};

class Inbox {
public:
    static Inbox& instance() {
        static Inbox inbox;
        return inbox;
    }

    // A callback that records as a DWORD (cbData 4) or as text (otherwise).
    static void recordDword(HREGNOTIFY h, DWORD user, const BYTE* data, const UINT cb) {
        Seen seen{h, user, cb, data != nullptr, std::nullopt, std::nullopt, std::this_thread::get_id()};
        if (data && cb == sizeof(DWORD)) {
            DWORD n;
            std::memcpy(&n, data, sizeof n);
            seen.number = n;
        }
        instance().add(std::move(seen));
    }
    static void recordText(HREGNOTIFY h, DWORD user, const BYTE* data, const UINT cb) {
        Seen seen{h, user, cb, data != nullptr, std::nullopt, std::nullopt, std::this_thread::get_id()};
        if (data && cb >= sizeof(wchar_t)) {
            const auto* chars = reinterpret_cast<const wchar_t*>(data);
            const std::size_t count = cb / sizeof(wchar_t);
            // The data is the string with its terminator.
            seen.text = chars[count - 1] == L'\0' ? std::wstring(chars, count - 1) : std::wstring(L"<unterminated>");
        }
        instance().add(std::move(seen));
    }

    void add(Seen seen) {
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(std::move(seen));
        }
        changed_.notify_all();
    }

    // The callbacks of one user-data tag, waiting until there are at least `count` of
    // them (or 15 seconds passed).
    std::vector<Seen> waitFor(DWORD userData, std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(15), [&] { return countLocked(userData) >= count; });
        return ofLocked(userData);
    }
    std::vector<Seen> of(DWORD userData) {
        std::lock_guard lock(mutex_);
        return ofLocked(userData);
    }

private:
    std::size_t countLocked(DWORD userData) const {
        std::size_t n = 0;
        for (const auto& s : seen_) n += s.userData == userData;
        return n;
    }
    std::vector<Seen> ofLocked(DWORD userData) const {
        std::vector<Seen> out;
        for (const auto& s : seen_)
            if (s.userData == userData) out.push_back(s);
        return out;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

// A fresh user-data tag per registration, so tests never see each other's callbacks.
inline DWORD nextTag() {
    static std::atomic<DWORD> tag{100};
    return tag++;
}

inline HREGNOTIFY watch(HKEY root, LPCWSTR key, LPCWSTR name, DWORD mask, DWORD tag,
                        REGISTRYNOTIFYCALLBACK callback = &Inbox::recordDword) {
    NOTIFICATIONCONDITION condition{};
    condition.ctComparisonType = REG_CT_ANYCHANGE;
    condition.dwMask = mask;
    condition.TargetValue.dw = 0;
    HREGNOTIFY handle = nullptr;
    const HRESULT hr = RegistryNotifyCallback(root, key, name, callback, tag, &condition, &handle);
    return SUCCEEDED(hr) ? handle : nullptr;
}

}  // namespace tessaro::registry::testing
