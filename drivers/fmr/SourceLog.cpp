#include "drivers/fmr/SourceLog.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"

#include <map>
#include <mutex>

namespace tessaro::fmr {

void logSourceLine(const std::string& who, const std::string& text) {
    static std::mutex lock;
    static std::map<std::string, std::string> last;
    {
        std::lock_guard guard(lock);
        std::string& previous = last[who];
        if (previous == text) return;
        previous = text;
    }
    OutputDebugStringW(text::toWide("FMR1: " + who + ": " + text + "\r\n").c_str());
}

}  // namespace tessaro::fmr
