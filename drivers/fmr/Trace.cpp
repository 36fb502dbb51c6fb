/*
 * Formats each command as one line of text in stack buffers and appends it to the log in the
 * device folder. Threads sharing one object take turns on its mutex, which covers both the cached
 * second text and the append.
 */
#include "drivers/fmr/Trace.h"

#include "drivers/fmr/FmrCodes.h"
#include "platform/base/ThisProcess.h"

#include <chrono>
#include <cstdio>
#include <ctime>

extern char* program_invocation_short_name;

namespace tessaro::fmr {

std::filesystem::path tracePath(const std::filesystem::path& deviceFolder) { return deviceFolder / "FMR1.trace"; }

TraceFile::TraceFile(const std::filesystem::path& deviceFolder) : file_(tracePath(deviceFolder), 0600) {}

void TraceFile::append(DWORD code, const std::string& argument, const std::string& answer) {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Lives outside the if below because name may point into it until the line is formatted; an
    // unnamed code 0x12 reads "0x000012".
    char codeText[16];
    const char* name = codeName(code);
    if (name == nullptr) {
        std::snprintf(codeText, sizeof codeText, "0x%06X", static_cast<unsigned>(code));
        name = codeText;
    }
    std::lock_guard lock(mutex_);
    const long long second = ms / 1000;
    // 1500 ms and 1999 ms both give second 1, so the second call reuses the text and skips
    // gmtime_r.
    if (second != second_) {
        const std::time_t seconds = static_cast<std::time_t>(second);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        std::snprintf(secondText_, sizeof secondText_, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        second_ = second;
    }
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s.%03dZ %d %s %s %s -> %s\n", secondText_,
                                     static_cast<int>(ms % 1000), static_cast<int>(base::thisProcess()),
                                     program_invocation_short_name, name, argument.c_str(), answer.c_str());
    if (length <= 0) return;
    // snprintf returns the length the full text needed, even when cut: at 300 the view takes the
    // 255 characters stored, not bytes past the buffer.
    const auto size = static_cast<size_t>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
    file_.append(std::string_view(line, size));
}

}  // namespace tessaro::fmr
