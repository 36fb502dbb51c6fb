// The radio program on a prepared phone for the end-to-end tests: a fresh device folder
// with the registry values and channel list a test asks for, the program started with a
// fixed clock in the top bar, and closed the way its Exit command closes it.
#pragma once

#include "tests/support/PhoneSession.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Preset {
    int nPreset;       // 1..6, 0 for a plain list channel
    unsigned frequency;
    std::string note;
};

class MainScreenSession {
public:
    // Empties the device folder, lets the phone set itself up as new, and sets what the
    // radio reads at start: the last frequency, the station name shown or not, the
    // region and the stored RDS name.
    explicit MainScreenSession(unsigned lastFrequency = 9500, bool showStationName = true, unsigned region = 1,
                          const std::string& rdsName = "CITY FM");
    ~MainScreenSession();
    MainScreenSession(const MainScreenSession&) = delete;
    MainScreenSession& operator=(const MainScreenSession&) = delete;

    // Writes FM 1 (or 2) of the region before start.
    void writeList(const std::vector<Preset>& channels, int nList = 1);
    // Starts the radio and waits for its window; false when it did not come up.
    bool start();
    void stop();

    // The tuner's frequency (10 kHz units), read from the phone's console.
    unsigned tunerFrequency();
    // Waits (real time, bounded) until the tuner reaches the frequency.
    bool waitForTuner(unsigned frequency, int timeoutMs = 3000);

private:
    std::string regionName_;
    Child radio_;
};

}  // namespace e2e
