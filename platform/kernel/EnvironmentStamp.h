// Whether the process's environment may have changed since a moment, asked in a few
// nanoseconds, so that a setting read from it (the device folder, TESSARO_DEBUG) is read
// again only when it may differ rather than on every debug line.
//
// setenv and putenv fill the table's end (the entry before its terminator changes),
// unsetenv moves the later entries down (the terminator moves), and a variable given a new
// value gets a new entry. So the table, its size and last entry, and the entries of the
// variables watched, all as they were, mean that none of the watched ones changed.
#pragma once

#include <array>
#include <cstddef>

namespace tessaro::kernel {

class EnvironmentStamp {
public:
    static constexpr std::size_t kWatched = 4;
    explicit EnvironmentStamp(std::array<const char*, kWatched> names) : m_names(names) {}

    // True until take() was first called.
    bool changed() const;
    void take();

private:
    std::array<const char*, kWatched> m_names;
    char** m_table = nullptr;
    std::size_t m_size = 0;
    const char* m_last = nullptr;
    std::array<std::ptrdiff_t, kWatched> m_at{};  // index in the table, or -1
    std::array<const char*, kWatched> m_entry{};
    bool m_taken = false;
};

}  // namespace tessaro::kernel
