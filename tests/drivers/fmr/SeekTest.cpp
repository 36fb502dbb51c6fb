#include "tests/drivers/fmr/TunerFixture.h"

#include "drivers/fmr/SimulatedBackend.h"


#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

namespace tessaro::fmr::testing {
namespace {

using Seek = TunerTest;

std::string mhz(DWORD frequency) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", frequency / 100, frequency % 100);
    return text;
}

TEST_F(Seek, WrapsAtTheBandEdgesInEveryBand) {
    struct Case {
        DWORD band;
        DWORD low;   // lowest station of the band
        DWORD high;  // highest station of the band
        DWORD outside;  // a station outside the band or off its grid, never found
    };
    // Each band has its own two stations near its edges.
    const Case cases[] = {
        {0, 8770, 10770, 10800},  // USA: odd 200 kHz channels; 108.00 is past the top
        {1, 8760, 10790, 8765},   // Europe: 100 kHz grid
        {2, 7610, 10790, 7605},   // Japan: from 76 MHz
        {4, 8753, 10797, 0},      // China: 10 kHz steps
    };
    for (const Case& c : cases) {
        writeAir(folder, "threshold 12\nnoise-floor 0\nseek-step-ms 0\n"
                         "station " + mhz(c.low) + " 40 noise\nstation " + mhz(c.high) + " 40 noise\n" +
                             (c.outside ? "station " + mhz(c.outside) + " 40 noise\n" : std::string()));
        openDevice();
        ASSERT_EQ(send(kPowerOn, c.band), 1u);
        const Band& band = bandForCode(c.band);
        ASSERT_EQ(send(kTune, c.high), 1u);
        EXPECT_EQ(send(kSeek, 1), 1u) << "band " << c.band;
        EXPECT_EQ(send(kGetFrequency, 0), c.low) << "band " << c.band << ": up from the top wraps to the bottom";
        EXPECT_EQ(send(kSeek, 0), 1u);
        EXPECT_EQ(send(kGetFrequency, 0), c.high) << "band " << c.band << ": down from the bottom wraps to the top";
        ASSERT_EQ(send(kTune, band.minFrequency), 1u);
        EXPECT_EQ(send(kSeek, 1), 1u);
        EXPECT_EQ(send(kGetFrequency, 0), c.low) << "band " << c.band;
    }
}

TEST_F(Seek, StopsOnTheWeakSpurAt98_30) {
    std::string air(defaultAirText());
    air.replace(air.find("seek-step-ms 8"), 14, "seek-step-ms 0");
    writeAir(folder, air);
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9750);
    EXPECT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9830u);
    EXPECT_LE(rssi(), 20);
    EXPECT_EQ(send(kSeek, 1), 1u);  // and on past it
    EXPECT_EQ(send(kGetFrequency, 0), 10070u);
    EXPECT_GT(rssi(), 20);
}

// A seek in no time reads the air through the back-end's signal reader; it must read what
// signalAt measures, on every frequency of every band and past them, for the air now on.
TEST(SimulatedSignalReader, ReadsWhatSignalAtMeasures) {
    const std::string airs[] = {
        std::string(defaultAirText()),
        "threshold 12\nnoise-floor 40\nstation 76.00 100 noise\nstation 95.05 7 noise\nstation 108.00 0 noise\n",
    };
    for (const std::string& text : airs) {
        auto parsed = parseAir(text);
        ASSERT_TRUE(std::holds_alternative<Air>(parsed));
        auto air = std::make_shared<const Air>(std::get<Air>(std::move(parsed)));
        SimulatedBackend backend([&air] { return air; });
        const SignalReader reader = backend.signalReader();
        for (DWORD f = 7000; f <= 11000; ++f) ASSERT_EQ(reader(f), air->signalAt(f)) << "frequency " << f;
    }
}

TEST_F(Seek, FollowsANewAirAfterTheDeviceIsOpenedAgain) {
    writeAir(folder, "noise-floor 0\nseek-step-ms 0\nstation 95.00 40 noise\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9000);
    EXPECT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9500u);
    writeAir(folder, "noise-floor 0\nseek-step-ms 0\nstation 93.00 40 noise\n");
    std::filesystem::last_write_time(folder / "air.conf",
                                     std::filesystem::last_write_time(folder / "air.conf") + std::chrono::seconds(1));
    openDevice();
    send(kTune, 9000);
    EXPECT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9300u);
}

TEST_F(Seek, EmptyBandEndsWhereItStartedWithAFailure) {
    writeAir(folder, "noise-floor 0\nseek-step-ms 0\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);
    EXPECT_EQ(send(kSeek, 0), 0u);
    EXPECT_EQ(send(kGetFrequency, 0), 9500u);
}

TEST_F(Seek, LoneStationIsFoundAgainAfterAFullTurn) {
    writeAir(folder, "noise-floor 0\nseek-step-ms 0\nstation 95.00 40 noise\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);
    EXPECT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9500u);
}

// A seek waiting out its step time ends at once when a CANCEL arrives on the same handle
// from another thread (the way round to the station would take five seconds).
TEST_F(Seek, CancelFromAnotherThreadEndsIt) {
    writeAir(folder, "seek-step-ms 50\nstation 95.00 40 noise\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9600);
    std::atomic<DWORD> answer{0xFFFFFFFFu};
    std::thread worker([&] { answer = send(kSeek, 1); });
    while (registers().seeking == 0) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kCancel, 0), 1u);
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(answer.load(), 0u);
    const TunerRegisters regs = registers();
    EXPECT_EQ(regs.seeking, 0u);
    EXPECT_NE(regs.frequency, 9500u);  // it never reached the station
    EXPECT_NE(trace().find(" SEEK 1 -> 0\n"), std::string::npos);
}

TEST_F(Seek, TuneDuringASeekEndsItOnTheNewFrequency) {
    writeAir(folder, "seek-step-ms 50\n");
    openDevice();
    send(kPowerOn, 1);
    std::atomic<DWORD> answer{0xFFFFFFFFu};
    std::thread worker([&] { answer = send(kSeek, 0); });
    while (registers().seeking == 0) std::this_thread::yield();
    EXPECT_EQ(send(kTune, 10000), 1u);
    worker.join();
    EXPECT_EQ(answer.load(), 0u);
    EXPECT_EQ(send(kGetFrequency, 0), 10000u);
}

TEST_F(Seek, SecondSeekTakesOverFromTheFirst) {
    writeAir(folder, "seek-step-ms 50\nstation 95.00 40 noise\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9600);
    std::atomic<DWORD> first{0xFFFFFFFFu}, second{0xFFFFFFFFu};
    std::thread one([&] { first = send(kSeek, 1); });
    while (registers().seeking == 0) std::this_thread::yield();
    std::thread two([&] { second = send(kSeek, 0); });
    one.join();  // ended by the second seek
    EXPECT_EQ(first.load(), 0u);
    EXPECT_EQ(send(kCancel, 0), 1u);
    two.join();
    EXPECT_EQ(second.load(), 0u);
}

}  // namespace
}  // namespace tessaro::fmr::testing
