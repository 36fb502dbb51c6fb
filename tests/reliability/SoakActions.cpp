/*
 * Draws random console commands for a soak run and reads back two health figures, the object
 * counts on the screen text and a process's resident memory. The generator carries its random
 * state and the screen orientation from one call to the next, so an action depends on the seed and
 * on the calls before it.
 */
#include "SoakActions.h"

#include <fstream>
#include <sstream>

namespace soak {

Action ActionGenerator::next() {
    const int w = m_landscape ? 400 : 240;
    const int h = m_landscape ? 188 : 348;
    auto x = [&] { return std::to_string(uniform(0, w - 1)); };
    auto y = [&] { return std::to_string(uniform(0, h - 1)); };
    static const char* const kKeys[] = {"left", "right", "up", "down", "return"};
    // Twenty equal draws, so the number of case labels is the weight: four for a tap make it 4 in
    // 20. Adding or reordering cases or draws changes what an old seed replays.
    switch (uniform(0, 19)) {
    // Braces evaluate left to right, so x is drawn before y on every compiler.
    case 0: case 1: case 2: case 3: return {"tap", x(), y()};
    case 4: return {"hold", x(), y(), std::to_string(uniform(100, 900))};
    case 5: {
        // A swipe: down, a few moves, up.
        return {"press", x(), y()};
    }
    case 6: return {"move", x(), y()};
    case 7: return {"release", x(), y()};
    case 8: case 9: return {"key", kKeys[uniform(0, 4)]};
    case 10: return {"softkey", uniform(0, 1) ? "left" : "right"};
    case 11: return {"answer", "ok", "--timeout", "0"};  // only a box already up
    case 12: {
        // Flipped before returning, so the next coordinates are drawn within the turned screen.
        m_landscape = !m_landscape;
        return {"rotate", m_landscape ? "landscape" : "portrait"};
    }
    case 13: return {"headset", uniform(0, 3) ? "in" : "out"};
    case 14: {
        static const char* const kCall[] = {"incoming", "outgoing", "active", "end", "end"};
        return {"call", kCall[uniform(0, 4)]};
    }
    // One draw in four gives an empty battery, the rest 5 to 100.
    case 15: return {"battery", std::to_string(uniform(0, 3) ? uniform(5, 100) : 0)};
    case 16: return {"rds", "SOAK " + std::to_string(uniform(0, 999))};
    case 17: return {"volume", std::to_string(uniform(0, 65535))};
    case 18: {
        static const char* const kSend[] = {"on", "off", "seekup", "seekdown"};
        return {"send", kSend[uniform(0, 3)]};
    }
    default: return {"powerkey"};
    }
}

ObjectCounts parseObjects(const std::string& screen) {
    ObjectCounts c;
    const std::size_t at = screen.find("objects: ");
    if (at == std::string::npos) return c;
    std::istringstream in(screen.substr(at + 9));
    std::string word;
    in >> c.handles >> word >> c.gdi >> word >> word >> c.windows >> word >> c.timers;
    return c;
}

long rssKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // stol skips the padding after the six-character label and stops at the unit: "VmRSS:
        // 5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    // Also reached when the process is gone, as the file then does not open.
    return -1;
}

}  // namespace soak
