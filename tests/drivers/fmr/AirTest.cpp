#include "drivers/fmr/Air.h"

#include <gtest/gtest.h>

namespace tessaro::fmr {
namespace {

const Air& defaultAir() {
    static const Air air = std::get<Air>(parseAir(defaultAirText()));
    return air;
}

TEST(DefaultAir, CoversEveryBandAndTheAvoidedSpur) {
    const Air& air = defaultAir();
    // The spur the seek worker must skip: a stop there, but weak.
    const Station* spur = air.stationAt(9830);
    ASSERT_NE(spur, nullptr);
    EXPECT_LE(spur->signal, 20);
    EXPECT_GT(spur->signal, air.threshold);

    int japanOnly = 0, chinaOnly = 0, usaGrid = 0, named = 0, unnamed = 0;
    for (const Station& s : air.stations) {
        if (s.frequency >= 7600 && s.frequency < 8750) ++japanOnly;
        if (s.frequency % 10 != 0) ++chinaOnly;
        if (s.frequency >= 8750 && s.frequency <= 10790 && (s.frequency - 8750) % 20 == 0) ++usaGrid;
        (s.name.empty() ? unnamed : named)++;
        if (s.frequency != 9830) {
            EXPECT_GT(s.signal, 20) << s.frequency;
        }
    }
    EXPECT_GE(japanOnly, 3);
    EXPECT_GE(chinaOnly, 2);
    EXPECT_GE(usaGrid, 4);
    EXPECT_GE(named, 10);
    EXPECT_GE(unnamed, 1);
}

TEST(DefaultAir, NoiseBetweenStationsStaysBelowTheSeekThreshold) {
    const Air& air = defaultAir();
    for (DWORD f = 7600; f <= 10800; ++f) {
        if (air.stationAt(f) == nullptr) {
            ASSERT_LE(air.signalAt(f), air.threshold) << f;
        }
    }
}

TEST(AirFile, ParsesSettingsStationsAndNames) {
    const auto result = parseAir("# comment\n\nthreshold 30\nnoise-floor 3\nseek-step-ms 0\n"
                                 "station 101.5 40 talk:150  Radio  Two \nstation 88 33 noise\n");
    ASSERT_TRUE(std::holds_alternative<Air>(result)) << std::get<AirError>(result).text();
    const Air& air = std::get<Air>(result);
    EXPECT_EQ(air.threshold, 30);
    EXPECT_EQ(air.noiseFloor, 3);
    EXPECT_EQ(air.seekStepMs, 0u);
    ASSERT_EQ(air.stations.size(), 2u);
    EXPECT_EQ(air.stations[0].frequency, 8800u);  // sorted
    EXPECT_EQ(air.stations[1].frequency, 10150u);
    EXPECT_EQ(air.stations[1].name, L"Radio  Two");
    EXPECT_EQ(air.stations[1].sound.kind, SoundKind::Talk);
    EXPECT_EQ(air.stations[1].sound.pitchHz, 150u);
}

TEST(AirFile, MalformedLinesAreNamed) {
    struct Case {
        const char* text;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"threshold 12\nhum 3\n", 2, "unknown keyword 'hum'"},
        {"station 88.10 50 hum:300 X\n", 1, "unknown sound 'hum:300'"},
        {"\n\nstation 88.123 50 noise\n", 3, "frequency"},
        {"station 120.0 50 noise\n", 1, "frequency"},
        {"station 88.10 101 noise\n", 1, "signal"},
        {"station 88.10 fifty noise\n", 1, "signal"},
        {"station 88.10 50 tone:10\n", 1, "unknown sound"},
        {"station 88.10 50 noise\nstation 88.1 40 noise\n", 2, "second station"},
        {"seek-step-ms 5000\n", 1, "0 to 1000"},
        {"threshold 12 13\n", 1, "unexpected text"},
        {"station 88.10 50 noise ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE\n", 1, "longer"},
    };
    for (const Case& c : cases) {
        const auto result = parseAir(c.text);
        ASSERT_TRUE(std::holds_alternative<AirError>(result)) << c.text;
        const AirError& error = std::get<AirError>(result);
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.text().find(c.fragment), std::string::npos) << error.text();
        EXPECT_NE(error.text().find("air.conf line " + std::to_string(c.line)), std::string::npos);
    }
}

}  // namespace
}  // namespace tessaro::fmr
