/*
 * Formats a trace line in a stack buffer and hands it to the shared log file in one append. The
 * mutex covers just that append, so threads format side by side and a line can land slightly out
 * of time order.
 */
#include "drivers/fmr/Trace.h"

#include "drivers/fmr/FmrCodes.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

extern char* program_invocation_short_name;

namespace tessaro::fmr {

std::filesystem::path tracePath(const std::filesystem::path& deviceFolder) { return deviceFolder / "FMR1.trace"; }

TraceFile::TraceFile(const std::filesystem::path& deviceFolder) : file_(tracePath(deviceFolder), 0600) {}

void TraceFile::append(DWORD code, const std::string& argument, const std::string& answer) {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char codeText[16];
    const char* name = codeName(code);
    if (name == nullptr) {
        // A code without a name is shown in hex, so 0x1234 gives "0x001234". The buffer is
        // declared outside this block because name points into it until the line is formatted.
        std::snprintf(codeText, sizeof codeText, "0x%06X", static_cast<unsigned>(code));
        name = codeText;
    }
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %d %s %s %s -> %s\n",
                                     utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                                     utc.tm_sec, static_cast<int>(ms % 1000), static_cast<int>(::getpid()),
                                     program_invocation_short_name, name, argument.c_str(), answer.c_str());
    if (length <= 0) return;
    // snprintf returns the length it wanted, not what it stored: 300 becomes 255 here, which keeps
    // the view inside the buffer.
    const auto size = static_cast<size_t>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
    std::lock_guard lock(mutex_);
    file_.append(std::string_view(line, size));
}

}  // namespace tessaro::fmr
