// A fresh phone for each test, the radio started on it, and what the tests read back:
// registry values through the console, the tuner's command trace, the debug log.
#pragma once

#include "tests/support/PhoneSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

class RadioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the device's air.conf (the default air otherwise).
    void writeAir(const std::string& text);
    // Starts the radio and waits until its window is created; false when it did not come up.
    bool startRadio();
    // Polls the screen until it shows text (real time, bounded); the last summary read is
    // kept in lastScreen_ for the failure message.
    bool waitScreen(const std::string& text, int timeoutMs = 10000);
    // A started copy that is expected to end by itself; its exit code, or -1.
    int runToEnd(int timeoutMs = 8000);
    // Ends the running radio with WM_CLOSE and waits; its exit code, or -1.
    int closeRadio();

    std::string reg(const std::string& root, const std::string& key, const std::string& value);
    // Driver command names with their argument ("POWER_ON 1", "TUNE 8750"), in order.
    std::vector<std::string> trace();
    std::string screen();

    Child radio_;
    std::string lastScreen_;
};

// True when `want` appears in `have` in this order (other entries may come between).
bool inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want);

}  // namespace e2e
