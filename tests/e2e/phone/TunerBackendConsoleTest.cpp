// Choosing the tuner's back-end from the console as a person would: an IQ recording in
// place of the simulated air, what a receiving program hears shown by `tuner`, bad
// choices refused, and back to the simulated air.
#include "tests/e2e/phone/ConsoleFixture.h"
#include "tests/support/FmBroadcast.h"
#include "tests/support/PeerProcess.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using TunerBackendConsoleTest = tessaro::test::ConsoleTest;

// Goes the whole way from a generated recording to the console's answers: write the IQ file,
// choose it as back-end, power on and tune, then read the reception while another process holds
// the tuner open. It ends by choosing the simulated air again.
TEST_F(TunerBackendConsoleTest, RecordingIsReceivedAndShown) {
    ASSERT_EQ(run("state").exitCode, 0);
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 3.0;  // the text twice within one pass of the loop
    plan.noiseRms = 0.01;
    tessaro::testing::BroadcastStation city;
    // In Hz here, while the ioctls count in 10 kHz units: 98100000 Hz is 9810. The station lies
    // 100 kHz above the recording's centre of 98.0 MHz, well inside the 512 kHz that 1024000
    // complex samples a second cover on each side.
    city.frequencyHz = 98100000;
    city.levelDb = 34;
    city.pi = 0x2F01;
    city.pty = 10;
    city.ps = "CITY FM";
    city.radiotext = "News at the top of every hour";
    plan.stations = {city};
    const auto file = dir_ / "my band.cu8";
    tessaro::testing::writeIqFile(file, tessaro::testing::generateBroadcast(plan), "cu8");

    // The file name holds a space on purpose, hence the quotes for the shell. No format is given,
    // yet the answer must name cu8, the file's extension.
    auto use = run("tuner use iq '" + file.string() + "' 1024000 --centre 98.0");
    ASSERT_EQ(use.exitCode, 0) << use.out;
    EXPECT_NE(use.out.find("tuner back-end: iq " + file.string() + " (1024000 S/s cu8, centre 98.000 MHz"),
              std::string::npos)
        << use.out;
    ASSERT_EQ(run("ioctl POWER_ON 1").exitCode, 0);
    ASSERT_EQ(run("ioctl TUNE 9810").exitCode, 0);
    EXPECT_NE(run("ioctl GET_RSSI").out.find("-> 3"), std::string::npos);  // 30-odd dB

    // A program that keeps the tuner open receives; `tuner` shows what it hears.
    tessaro::testing::PeerProcess listener("tessaro-phone", {"tuner", "listen", "12"}, dir_);
    std::string shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        shown = run("tuner").out;
        // The radiotext is what the loop waits for. Station name and signal are not waited for
        // separately, but are checked below in the same output. On a timeout the last output is
        // kept, so the failures print what was really shown.
        if (shown.find("radiotext: \"News at the top of every hour\"") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_NE(shown.find("back-end: iq " + file.string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("reception: 98.10 MHz, signal 3"), std::string::npos) << shown;
    EXPECT_NE(shown.find(", stereo, carrier +0.0 kHz (+0 ppm)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("rds: PI 2F01, PTY 10, PS \"CITY FM\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("radiotext: \"News at the top of every hour\""), std::string::npos) << shown;
    EXPECT_EQ(run("ioctl SEEK 1").exitCode, 0);  // the only station: back round to it
    EXPECT_NE(run("ioctl GET_FREQUENCY").out.find("-> 9810"), std::string::npos);
    ASSERT_EQ(run("tuner use simulated").exitCode, 0);
    EXPECT_NE(run("tuner").out.find("back-end: simulated"), std::string::npos);
}

// All of these must end with exit code 2. The pairs around --ppm mark its limits: 1001 and -1001
// are refused. Others give a port above 65535, a missing value, a surplus word, or two device
// descriptions or rates where one is expected.
TEST_F(TunerBackendConsoleTest, BadChoicesAreRefused) {
    for (const char* args : {"tuner use", "tuner use radio", "tuner use iq", "tuner use iq /no/such/file.cu8",
                             "tuner use sdr x", "tuner use sdr 99", "tuner use v4l2 radio0",
                             "tuner use simulated extra", "tuner use sdr --ppm", "tuner use sdr 0 --ppm 1001",
                             "tuner use sdr --ppm -1001", "tuner use sdr --ppm 5x", "tuner use sdr 0 1",
                             "tuner use rtltcp", "tuner use rtltcp pi",
                             "tuner use rtltcp pi:99999", "tuner use rtltcp pi:1234 500000",
                             "tuner use rtltcp pi:1234 --ppm", "tuner use rtltcp pi:1234 --ppm 1001",
                             "tuner use rtltcp pi:1234 --ppm -5000", "tuner use rtltcp pi:1234 extra",
                             "tuner use soapy airspy", "tuner use soapy driver=a driver=b",
                             "tuner use soapy --ppm x", "tuner use soapy 1024000 2048000"}) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
    }
    // The file exists, so the three refusals that follow come from the rate, the centre or the
    // format and not from a missing file.
    const auto file = dir_ / "x.cs16";
    std::ofstream(file) << "0123";
    for (const std::string& args : {"tuner use iq '" + file.string() + "' 100", "tuner use iq '" + file.string() +
                                                                                   "' --centre 300",
                                   "tuner use iq '" + file.string() + "' --format wav"}) {
        EXPECT_EQ(run(args).exitCode, 2) << args;
    }
    // With the options left out, the console fills in 2048000 S/s and a centre of 98.0 MHz; cs16
    // matches the file's extension.
    EXPECT_NE(run("tuner use iq '" + file.string() + "'").out.find("2048000 S/s cs16, centre 98.000 MHz"),
              std::string::npos);
    // A stick's crystal correction, as rtl_fm -p takes it.
    const auto corrected = run("tuner use sdr 1 --ppm -82");
    EXPECT_EQ(corrected.exitCode, 0) << corrected.out;
    EXPECT_NE(corrected.out.find("tuner back-end: sdr 1 (RTL-SDR stick, corrected by -82 ppm)"), std::string::npos)
        << corrected.out;
    // Asked in a new process, so the choice and its correction must have been kept in the device
    // folder.
    EXPECT_NE(run("tuner").out.find("corrected by -82 ppm"), std::string::npos);
    ASSERT_EQ(run("tuner use simulated").exitCode, 0);
}

// The network and SoapySDR choices as a person types them, and what `tuner` then says
// while a program has the tuner open and its server cannot be found.
TEST_F(TunerBackendConsoleTest, NetworkAndSoapyChoicesAreShownWithWhatWentWrong) {
    // Each command is paired with the text it must answer. The rows without a rate or --ppm show
    // the defaults, 1024000 S/s and +0 ppm. The brackets around ::1 keep the address's own colons
    // apart from the one before the port.
    const std::pair<const char*, const char*> uses[] = {
        {"tuner use rtltcp raspberrypi:1234", "tuner back-end: rtltcp raspberrypi:1234 (rtl_tcp server, 1024000 S/s, +0 ppm)"},
        {"tuner use rtltcp [::1]:1234 2400000 --ppm -82",
         "tuner back-end: rtltcp [::1]:1234 (rtl_tcp server, 2400000 S/s, -82 ppm)"},
        {"tuner use soapy", "tuner back-end: soapy (the first device) (SoapySDR device, about 1024000 S/s, +0 ppm)"},
        {"tuner use soapy driver=airspy 2500000 --ppm 55",
         "tuner back-end: soapy driver=airspy (SoapySDR device, about 2500000 S/s, +55 ppm)"},
    };
    for (const auto& [args, shown] : uses) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args << ": " << r.out;
        EXPECT_NE(r.out.find(shown), std::string::npos) << args << ": " << r.out;
    }
    // Choosing a server does not contact it: the command succeeds for a host that cannot be found,
    // and so does powering on. The .invalid ending is reserved and never resolves, so the failure
    // does not depend on the network.
    ASSERT_EQ(run("tuner use rtltcp no-such-host.invalid:1234").exitCode, 0);
    ASSERT_EQ(run("ioctl POWER_ON 1").exitCode, 0);
    tessaro::testing::PeerProcess listener("tessaro-phone", {"tuner", "listen", "12"}, dir_);
    const std::string problem = "reception: rtl_tcp server no-such-host.invalid:1234: cannot resolve no-such-host.invalid";
    std::string shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The problem appears only once the listener has tried to open its server, so the state is
    // asked for again every 200 ms for up to 10 s.
    while (std::chrono::steady_clock::now() < end) {
        shown = run("tuner").out;
        if (shown.find(problem) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_NE(shown.find(problem), std::string::npos) << shown;
    // substr(11) drops "reception: ", so the log must carry the same wording that `tuner` shows,
    // after its own prefix.
    EXPECT_NE(run("log").out.find("FMR1: rtl_tcp no-such-host.invalid:1234: " + problem.substr(11)), std::string::npos);
    EXPECT_NE(run("ioctl GET_RSSI").out.find("-> 0"), std::string::npos);  // the tuner answers: nothing heard
}

}  // namespace
