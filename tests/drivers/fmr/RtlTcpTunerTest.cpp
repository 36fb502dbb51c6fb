// The tuner on a stick shared by an rtl_tcp server (our own test server, playing a recorded
// band shifted to the centre the client asks for): the station tuned is received and
// named, the stick is asked for the rate, the gain mode, the crystal's correction and the
// centre the radio's tuning needs; when the server goes away the tuner keeps answering
// with no signal and no name, and when it comes back the radio hears the station again.
// A server that misbehaves is reported, in the reception report and the debug log, and
// nothing hangs.
#include "tests/drivers/fmr/StickFixture.h"
#include "tests/support/RtlTcpTestServer.h"

#include <algorithm>

namespace tessaro::fmr {
namespace {

using tessaro::testing::RtlTcpServerPlan;
using tessaro::testing::RtlTcpTestServer;

class RtlTcpTunerTest : public testing::StickTest {
protected:
    BackendChoice choiceFor(const std::string& address, int ppm = 0) {
        BackendChoice choice;
        choice.kind = BackendKind::RtlTcp;
        choice.address = address;
        choice.rate = 1024000;
        choice.ppm = ppm;
        return choice;
    }
    std::unique_ptr<RtlTcpTestServer> serve(RtlTcpServerPlan plan = {}) {
        return std::make_unique<RtlTcpTestServer>(testing::stickRecording(), 1024000, 98000000, 0.01, plan);
    }
};

TEST_F(RtlTcpTunerTest, StationIsNamedAcrossTheBandAndComesBackAfterTheServerReturns) {
    RtlTcpServerPlan plan;
    plan.crystalPpm = 82;  // a cheap stick's crystal, corrected with --ppm 82
    const auto server = serve(plan);
    use(choiceFor(server->address(), 82));
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kTune, 9810), 1u);
    EXPECT_TRUE(waitForName(L"CITY FM", 10000)) << text::toUtf8(psName()) << "\n" << debugLog();
    const auto commands = server->commands();
    const auto sent = [&](std::uint8_t code, std::uint32_t value) {
        return std::find(commands.begin(), commands.end(), std::make_pair(code, value)) != commands.end();
    };
    EXPECT_TRUE(sent(0x02, 1024000));  // the rate
    EXPECT_TRUE(sent(0x03, 0));        // the tuner's own gain control
    EXPECT_TRUE(sent(0x05, 82));       // the crystal's correction
    EXPECT_TRUE(sent(0x01, 98350000)); // the band beside its DC spike, the channel inside it
    EXPECT_NE(debugLog().find("FMR1: rtl_tcp " + server->address() + ": connected (tuner type 5, 29 gains)"),
              std::string::npos)
        << debugLog();

    // Seeks stop on the stations on either side, far enough to move the stick's band.
    ASSERT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9830u);
    EXPECT_TRUE(waitForName(L"NIGHT", 10000)) << text::toUtf8(psName());
    ASSERT_EQ(send(kTune, 9790), 1u);
    ASSERT_EQ(send(kSeek, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9780u);
    EXPECT_TRUE(waitForName(L"JAZZ FM", 10000)) << text::toUtf8(psName());

    server->stop();
    EXPECT_TRUE(waitForName(L"", 5000)) << text::toUtf8(psName());
    EXPECT_TRUE(waitForProblem("the server closed the connection", 5000)) << readHeard(folder).problem;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rssi(), 0);
    EXPECT_EQ(send(kSeek, 1), 0u);  // nothing is received: the seek goes round and ends
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(debugLog().find("FMR1: rtl_tcp " + server->address() + ": rtl_tcp server " + server->address() +
                              ": the server closed the connection; reconnecting"),
              std::string::npos)
        << debugLog();

    server->start();
    ASSERT_EQ(send(kTune, 9780), 1u);
    EXPECT_TRUE(waitForName(L"JAZZ FM", 15000)) << text::toUtf8(psName()) << "\n" << debugLog();
    EXPECT_GE(server->connections(), 2);
    EXPECT_EQ(readHeard(folder).problem, "");
}

// Each fault: the tuner answers within a bound, the report and the debug log say what is
// wrong with the server.
TEST_F(RtlTcpTunerTest, MisbehavingServersAreReportedAndNothingHangs) {
    using Fault = RtlTcpServerPlan::Fault;
    struct Case {
        const char* what;
        Fault fault;
        double pace;
        const char* address;  // instead of the server's
        const char* problem;
    };
    const Case cases[] = {
        {"wrong header", Fault::WrongHeader, 1.0, nullptr, "not an rtl_tcp server"},
        {"closes at once", Fault::CloseAtOnce, 1.0, nullptr, "closed the connection at once"},
        {"stops mid-sample", Fault::StopMidSample, 1.0, nullptr, "the server stopped sending samples"},
        {"twice the rate", Fault::None, 2.0, nullptr, "MS/s, not the 1.024 MS/s asked for (the surplus is dropped)"},
        {"half the rate", Fault::None, 0.5, nullptr, "MS/s, not the 1.024 MS/s asked for (the sound stutters)"},
        {"no such host", Fault::None, 1.0, "no-such-host.invalid:1234", "cannot resolve no-such-host.invalid"},
        {"nobody listening", Fault::None, 1.0, "127.0.0.1:1", "cannot connect: Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RtlTcpServerPlan plan;
        plan.fault = c.fault;
        plan.pace = c.pace;
        const auto server = serve(plan);
        use(choiceFor(c.address ? c.address : server->address()));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(send(kPowerOn, 1), 1u);
        ASSERT_EQ(send(kTune, 9810), 1u);
        EXPECT_GE(rssi(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(waitForProblem(c.problem, 10000)) << readHeard(folder).problem;
        EXPECT_NE(debugLog().find(c.problem), std::string::npos) << debugLog();
        ASSERT_EQ(send(kPowerOff, 0), 1u);
        closeDevice();
    }
}

}  // namespace
}  // namespace tessaro::fmr
