// FMR1.trace: one line per command the tuner served, appended by every process:
//   2026-12-24T02:41:07.512Z 4321 tessaro TUNE 9500 -> 1
// (UTC time, process id, program name, code name, argument, answer). GET_RSSI shows "-"
// as its argument; a command the tuner rejected shows "-> FAILED". Kept to a size as
// every shared log of the phone is: older lines move to FMR1.trace.1.
#pragma once

#include "platform/base/SharedLogFile.h"
#include "platform/base/WinTypes.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace tessaro::fmr {

class TraceFile {
public:
    explicit TraceFile(const std::filesystem::path& deviceFolder);
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // argument/answer as text ("9500", "-", "FAILED"). Any thread.
    void append(DWORD code, const std::string& argument, const std::string& answer);

private:
    std::mutex mutex_;
    base::SharedLogFile file_;
    // The date and time to the second of the last line, kept while the second lasts
    // (guarded by mutex_).
    long long second_ = -1;
    char secondText_[64] = {};
};

std::filesystem::path tracePath(const std::filesystem::path& deviceFolder);

}  // namespace tessaro::fmr
