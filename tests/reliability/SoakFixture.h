// The phone the whole-system runs use: its own device folder with a quick air, a calm
// phone in which the radio may start, and the run's length and seed from the environment
// (TESSARO_SOAK_SECONDS makes a run longer, TESSARO_SOAK_SEED replays one).
#pragma once

#include "SoakActions.h"

#include "platform/base/DeviceFolder.h"
#include "tests/support/PhoneSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <signal.h>

namespace soak {

using Clock = std::chrono::steady_clock;

inline double soakSeconds(double fallback) {
    const char* s = std::getenv("TESSARO_SOAK_SECONDS");
    return s && *s ? std::atof(s) : fallback;
}

inline std::uint32_t soakSeed() {
    const char* s = std::getenv("TESSARO_SOAK_SEED");
    if (s && *s) return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0));
    return std::random_device{}();
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(e2e::deviceFolder());
        std::filesystem::create_directories(e2e::deviceFolder());
        tessaro::device::setFolder(e2e::deviceFolder());
        ASSERT_EQ(e2e::phone({"state"}).code, 0);
        // Stations close together and quick seeks, so seeks and scans finish while the
        // run goes on.
        writeAir("seek-step-ms 1\n"
                 "station 88.10 60 tone:440 ONE\n"
                 "station 90.30 55 chord:330 TWO\n"
                 "station 94.70 70 talk:220 THREE\n"
                 "station 98.30 18 noise\n"
                 "station 101.20 65 pulse:880 FOUR\n");
    }
    void TearDown() override {
        if (radio_.pid > 0) {
            ::kill(radio_.pid, SIGKILL);
            radio_.wait(5000);
        }
        tessaro::device::setFolder({});
    }

    static void writeAir(const std::string& text) { std::ofstream(e2e::deviceFolder() + "/air.conf") << text; }

    // A phone in which the radio may start: headset in, no call, no TV out.
    static void calmPhone() {
        for (const Action& a : std::vector<Action>{{"headset", "in"}, {"call", "end"}, {"tvout", "off"},
                                                   {"battery", "100"}, {"camera", "off"}})
            e2e::phone(a);
    }
    bool startRadio() {
        calmPhone();
        const int created = e2e::countInLog(e2e::kRadioCreated);
        radio_ = e2e::spawn(e2e::bin("tessaro"), {});
        return e2e::phone({"wait-window", "FM Radio", "--timeout", "10000"}).code == 0 && e2e::waitForRadioCreated(created);
    }
    bool radioAlive() const { return radio_.pid > 0 && ::kill(radio_.pid, 0) == 0; }

    e2e::Child radio_;
};

}  // namespace soak
