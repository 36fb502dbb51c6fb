// The back-end choice of a device folder: the stored line round-trips, malformed lines
// and files are refused with a reason, and a missing file means the simulated air.
#include "drivers/fmr/BackendChoice.h"
#include "tests/drivers/fmr/TunerFixture.h"

#include <gtest/gtest.h>

namespace tessaro::fmr {
namespace {

// Each choice goes through formatChoiceLine and parseChoiceLine and is compared as a whole, so a
// field its line doesn't carry must still hold its default for the round trip to succeed.
TEST(BackendChoiceTest, StoredLineRoundTrips) {
    BackendChoice iq;
    iq.kind = BackendKind::IqFile;
    // The space is deliberate: the path ends the iq line, so it has to be read to the end of the
    // line and not to the next blank.
    iq.file = "/tmp/my recordings/band.cs16";
    iq.rate = 1024000;
    iq.centreHz = 97950000;
    iq.format = IqFormat::Cs16;
    BackendChoice sdr;
    sdr.kind = BackendKind::Sdr;
    sdr.index = 3;
    BackendChoice corrected = sdr;
    corrected.ppm = -82;
    BackendChoice v4l2;
    v4l2.kind = BackendKind::V4l2;
    v4l2.device = "/dev/radio1";
    BackendChoice rtltcp;
    rtltcp.kind = BackendKind::RtlTcp;
    rtltcp.address = "[fe80::1]:1234";
    rtltcp.rate = 2400000;
    rtltcp.ppm = -82;
    BackendChoice soapy;
    soapy.kind = BackendKind::Soapy;
    soapy.soapyArgs = "driver=sdrplay,label=RSP1A 1234";
    // 1000 is still accepted as a correction, while the malformed lines below show 1001 and -1001
    // refused.
    soapy.ppm = 1000;
    BackendChoice firstSoapy;
    firstSoapy.kind = BackendKind::Soapy;
    for (const BackendChoice& choice : {BackendChoice{}, iq, sdr, corrected, v4l2, rtltcp, soapy, firstSoapy}) {
        const auto parsed = parseChoiceLine(formatChoiceLine(choice));
        ASSERT_TRUE(std::holds_alternative<BackendChoice>(parsed)) << formatChoiceLine(choice);
        EXPECT_EQ(std::get<BackendChoice>(parsed), choice) << formatChoiceLine(choice);
    }
}

TEST(BackendChoiceTest, MalformedLinesAreRefused) {
    // The lines mostly sit next to a valid one and break one rule. A path may hold a space but not
    // a tab, and must be absolute. In "::1:1234" the host has no brackets, so its colons can't be
    // told from the one before the port.
    for (const char* line : {"", "radio", "simulated 1", "sdr x", "sdr 64", "sdr 1 2", "sdr 1 ppm", "sdr 1 ppm 1001", "sdr 1 ppm -1001", "sdr 1 ppm 5x", "sdr 1 ppm 5 6", "iq 2048000 98000000 cu8",
                             "iq 2048000 98000000 cu8 relative/path", "iq 100 98000000 cu8 /a",
                             "iq 2048000 98000000 wav /a", "iq 2048000 1 cu8 /a", "v4l2", "v4l2 radio0",
                             "v4l2 /dev/radio0 extra", "iq 2048000 98000000 cu8 /a\tb", "rtltcp 1024000 0",
                             "rtltcp 1024000 0 pi", "rtltcp 1024000 0 pi:0", "rtltcp 1024000 0 pi:65536",
                             "rtltcp 1024000 0 ::1:1234", "rtltcp 1024000 1001 pi:1234", "rtltcp 1024000 x pi:1234",
                             "rtltcp 100 0 pi:1234", "rtltcp 1024000 0 pi:1234 extra", "soapy 1024000",
                             "soapy 1024000 -1001 driver=x", "soapy fast 0"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parseChoiceLine(line))) << "'" << line << "'";
    }
}

// The brackets around an IPv6 host only mark where it ends and are stripped: "[::1]:65535" gives
// host "::1" and the largest port a 16-bit field holds.
TEST(BackendChoiceTest, AddressesSplitIntoHostAndPort) {
    std::string host;
    std::uint16_t port = 0;
    ASSERT_TRUE(splitAddress("raspberrypi.local:1234", &host, &port));
    EXPECT_EQ(host, "raspberrypi.local");
    EXPECT_EQ(port, 1234);
    ASSERT_TRUE(splitAddress("[::1]:65535", &host, &port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 65535);
    for (const char* bad : {"", ":1234", "pi:", "pi:12x", "[::1]1234", "[::1", "a b:1234"})
        EXPECT_FALSE(splitAddress(bad, &host, &port)) << bad;
}

TEST(BackendChoiceTest, FormatFollowsTheExtension) {
    EXPECT_EQ(formatFromExtension("/a/b.cs16"), IqFormat::Cs16);
    EXPECT_EQ(formatFromExtension("/a/b.cf32"), IqFormat::Cf32);
    EXPECT_EQ(formatFromExtension("/a/b.cu8"), IqFormat::Cu8);
    // An extension that names no format falls back to Cu8 and is not an error.
    EXPECT_EQ(formatFromExtension("/a/b.raw"), IqFormat::Cu8);
}

class BackendFolderTest : public testing::TunerTest {};

TEST_F(BackendFolderTest, MissingFileIsSimulatedAndAWrittenChoiceIsReadBack) {
    const auto none = readBackendChoice(folder);
    ASSERT_TRUE(std::holds_alternative<BackendChoice>(none));
    EXPECT_EQ(std::get<BackendChoice>(none).kind, BackendKind::Simulated);

    BackendChoice v4l2;
    v4l2.kind = BackendKind::V4l2;
    std::string error;
    ASSERT_TRUE(writeBackendChoice(folder, v4l2, &error)) << error;
    const auto back = readBackendChoice(folder);
    ASSERT_TRUE(std::holds_alternative<BackendChoice>(back));
    EXPECT_EQ(std::get<BackendChoice>(back), v4l2);
    // The temporary name carries the process id, so the test can work out which file a write by
    // this process might leave behind and check that it is gone.
    EXPECT_FALSE(std::filesystem::exists(folder / ("tuner.conf." + std::to_string(::getpid()) + ".tmp")));
}

TEST_F(BackendFolderTest, BadFileIsAnErrorAndOpeningTheTunerFails) {
    std::ofstream(folder / "tuner.conf") << "radio 7\n";
    const auto bad = readBackendChoice(folder);
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_NE(std::get<std::string>(bad).find("unknown back-end 'radio'"), std::string::npos);
    // A bad file must make the open fail. Falling back to the simulated air, as for a missing
    // file, would hide the mistake.
    EXPECT_EQ(CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);

    // A directory under the file's name exists but can't be read as a file, so it must give an
    // error and not count as a missing choice. The file goes first because the directory needs its
    // name.
    std::filesystem::remove(folder / "tuner.conf");
    std::filesystem::create_directory(folder / "tuner.conf");
    EXPECT_TRUE(std::holds_alternative<std::string>(readBackendChoice(folder)));
}

}  // namespace
}  // namespace tessaro::fmr
