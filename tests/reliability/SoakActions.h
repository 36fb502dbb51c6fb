// What a person (and the phone around the radio) may do at any moment, drawn from a
// seeded generator so that a failing run replays with its seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace soak {

// One console command (tessaro-phone arguments).
using Action = std::vector<std::string>;

class ActionGenerator {
public:
    explicit ActionGenerator(std::uint32_t seed) : m_rng(seed) {}
    // The next action; never one that ends the program on purpose (Exit, close).
    Action next();

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::mt19937 m_rng;
    bool m_landscape = false;
};

// The numbers of the program's screen summary line "objects: N handles, N GDI objects,
// N windows, N timers"; all -1 when the line is missing.
struct ObjectCounts {
    long handles = -1, gdi = -1, windows = -1, timers = -1;
};
ObjectCounts parseObjects(const std::string& screen);
// VmRSS of a process in kB, or -1.
long rssKb(int pid);

}  // namespace soak
