// The tuner driven from the console as a person would: power, tune, seek, the state
// summary, the trace, and a phone without the chip.
#include "tests/e2e/phone/ConsoleFixture.h"

#include <fstream>

namespace {

using TunerConsoleTest = tessaro::test::ConsoleTest;

TEST_F(TunerConsoleTest, PowerTuneSeekAndReadBack) {
    ASSERT_EQ(run("state").exitCode, 0);
    // A small air of our own, with instant seeks.
    std::ofstream(dir_ / "air.conf") << "threshold 12\nseek-step-ms 0\n"
                                        "station 88.10 70 tone:440 CLASSIC\n"
                                        "station 98.30 18 noise\n"
                                        "station 101.70 55 talk:180\n";
    struct Step {
        const char* args;
        const char* expect;
    } steps[] = {
        {"ioctl POWER_ON 1", "POWER_ON 1 -> 1"},
        {"ioctl TUNE 8810", "TUNE 8810 -> 1"},
        {"ioctl GET_FREQUENCY", "-> 8810"},
        {"ioctl GET_RSSI", "-> 70"},
        {"ioctl TUNE 20000", "TUNE 20000 -> 0"},
        {"ioctl SEEK 1", "SEEK 1 -> 1"},
        {"ioctl GET_FREQUENCY", "-> 9830"},
        {"ioctl SEEK 1", "SEEK 1 -> 1"},
        {"ioctl GET_FREQUENCY", "-> 10170"},
        {"ioctl SEEK 1", "SEEK 1 -> 1"},  // wraps past the top edge
        {"ioctl GET_FREQUENCY", "-> 8810"},
    };
    for (const auto& s : steps) {
        const auto r = run(s.args);
        EXPECT_EQ(r.exitCode, 0) << s.args << ": " << r.out;
        EXPECT_NE(r.out.find(s.expect), std::string::npos) << s.args << ": " << r.out;
    }
    auto tuner = run("tuner");
    EXPECT_NE(tuner.out.find("band: 1 (Europe"), std::string::npos) << tuner.out;
    EXPECT_NE(tuner.out.find("88.10 MHz"), std::string::npos) << tuner.out;
    EXPECT_NE(tuner.out.find("CLASSIC"), std::string::npos) << tuner.out;
    EXPECT_NE(run("state").out.find("CLASSIC"), std::string::npos);

    wchar_t name[64];
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name, 64), S_OK);
    EXPECT_EQ(std::wstring(name), L"CLASSIC");

    // A band code the tuner does not know works as Europe, and is shown as what it does.
    ASSERT_EQ(run("ioctl POWER_ON 0xFFFFFFFF").exitCode, 0);
    tuner = run("tuner");
    EXPECT_NE(tuner.out.find("band: 1 (Europe 87.5-108 MHz, 100 kHz; POWER_ON was given 4294967295)"),
              std::string::npos)
        << tuner.out;
    ASSERT_EQ(run("ioctl POWER_ON 1").exitCode, 0);
    ASSERT_EQ(run("ioctl TUNE 8810").exitCode, 0);

    const auto trace = run("trace");
    EXPECT_NE(trace.out.find("tessaro-phone TUNE 8810 -> 1"), std::string::npos) << trace.out;
    ASSERT_EQ(run("trace --clear").exitCode, 0);
    EXPECT_EQ(run("trace").out.find("TUNE"), std::string::npos);
}

TEST_F(TunerConsoleTest, APhoneWithoutTheChipCannotOpenIt) {
    ASSERT_EQ(run("tuner absent").exitCode, 0);
    const auto r = run("ioctl POWER_ON 1");
    EXPECT_NE(r.exitCode, 0) << r.out;
    ASSERT_EQ(run("tuner present").exitCode, 0);
    EXPECT_NE(run("ioctl POWER_ON 1").out.find("-> 1"), std::string::npos);
    EXPECT_EQ(run("ioctl NO_SUCH_CODE").exitCode, 2);
    EXPECT_EQ(run("ioctl TUNE ninety").exitCode, 2);
}

}  // namespace
