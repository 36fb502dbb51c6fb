// The tuner behind "FMR1:" on a stick that is not on this machine's USB: a recorded band
// played to it by a test rtl_tcp server or a test SoapySDR device, and waits (bounded) for
// what the tuner publishes and reports.
#pragma once

#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/ReceptionStatus.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/Registry.h"
#include "tests/drivers/fmr/TunerFixture.h"
#include "tests/support/FmBroadcast.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tessaro::fmr::testing {

// Three stations around 98 MHz, recorded at 1.024 MS/s centred on 98.0 MHz.
inline tessaro::testing::BroadcastPlan stickBand() {
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 3.0;
    plan.noiseRms = 0.01;
    const auto add = [&](std::uint32_t hz, double level, const char* ps, std::uint16_t pi) {
        tessaro::testing::BroadcastStation s;
        s.frequencyHz = hz;
        s.levelDb = level;
        s.ps = ps;
        s.pi = pi;
        s.radiotext = std::string(ps) + " on the air";
        plan.stations.push_back(s);
    };
    add(97800000, 34, "JAZZ FM", 0xD3A1);
    add(98100000, 32, "CITY FM", 0x2F01);
    add(98300000, 30, "NIGHT", 0x7C33);
    return plan;
}

inline const std::vector<std::complex<float>>& stickRecording() {
    static const auto samples = tessaro::testing::generateBroadcast(stickBand());
    return samples;
}

class StickTest : public TunerTest {
protected:
    void SetUp() override {
        TunerTest::SetUp();
        writeAir(folder, "seek-step-ms 1\n");
        kernel::setDebugCapture(true);
        kernel::clearCapturedDebugOutput();
    }
    void TearDown() override {
        TunerTest::TearDown();
        kernel::setDebugCapture(false);
    }
    void use(const BackendChoice& choice) {
        std::string error;
        ASSERT_TRUE(writeBackendChoice(folder, choice, &error)) << error;
        openDevice();
    }
    std::wstring psName() {
        wchar_t name[64] = {};
        RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name, 64);
        return name;
    }
    // Waits up to `ms` for `done`.
    static bool waitUntil(const std::function<bool()>& done, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool waitForName(const std::wstring& expected, int ms) {
        return waitUntil([&] { return psName() == expected; }, ms);
    }
    // Waits for the reception report to tell a problem holding `fragment`.
    bool waitForProblem(const std::string& fragment, int ms) {
        return waitUntil([&] { return readHeard(folder).problem.find(fragment) != std::string::npos; }, ms);
    }
    std::string debugLog() { return text::toUtf8(kernel::capturedDebugOutput()); }
};

}  // namespace tessaro::fmr::testing
