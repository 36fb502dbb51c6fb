#include "drivers/fmr/SourceLog.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"

#include <map>
#include <mutex>

namespace tessaro::fmr {

void logSourceLine(const std::string& who, const std::string& text) {
    // Never destroyed: a receiver thread may still log while the process ends.
    struct Lines {
        std::mutex lock;
        std::map<std::string, std::string> last;
    };
    static Lines* const lines = new Lines;
    {
        std::lock_guard guard(lines->lock);
        std::string& previous = lines->last[who];
        if (previous == text) return;
        previous = text;
    }
    OutputDebugStringW(text::toWide("FMR1: " + who + ": " + text + "\r\n").c_str());
}

}  // namespace tessaro::fmr
