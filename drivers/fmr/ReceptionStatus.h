// What the receiving program hears, for the console: a live back-end writes it to
// "FMR1.heard" in the device folder whenever it changes (replaced whole by a rename, so a
// reader never sees half of it); `tessaro-phone tuner` reads it. A file left by a program
// that has ended is ignored.
#pragma once

#include "drivers/fmr/Backend.h"

#include <chrono>
#include <filesystem>

namespace tessaro::fmr {

bool sameHeard(const Heard& a, const Heard& b);
void writeHeard(const std::filesystem::path& deviceFolder, const Heard& heard);
// The last report of a running program; an empty Heard when there is none.
Heard readHeard(const std::filesystem::path& deviceFolder);

// What a live back-end writes of what it hears: a change at most every 250 ms, or at once
// when forced (a new name, a new station). Nothing is written without a folder. The
// receiver thread only.
class HeardReporter {
public:
    explicit HeardReporter(std::filesystem::path deviceFolder) : folder_(std::move(deviceFolder)) {}
    // readHeard() is asked only when a report may be due.
    template <class ReadHeard>
    void report(ReadHeard&& readHeard, bool force) {
        if (folder_.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - last_ < kReportEvery) return;
        write(readHeard(), force, now);
    }

private:
    static constexpr auto kReportEvery = std::chrono::milliseconds(250);
    void write(const Heard& current, bool force, std::chrono::steady_clock::time_point now);

    const std::filesystem::path folder_;
    std::chrono::steady_clock::time_point last_{};
    Heard lastReported_;
};

}  // namespace tessaro::fmr
