/*
 * Tests the reading of air.conf from text and from disk. Most tests hand a text to parseAir, see
 * which alternative the result holds, and then compare the values of the air or the line number
 * and wording of the error. The tests of the built-in air share one parsed copy, and the last test
 * goes through loadAirFile with real directory entries in the device folder.
 */
#include "drivers/fmr/Air.h"

#include "platform/base/DeviceFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

// Parsed on first use and then shared. Should the built-in text be refused, std::get throws and
// the test that asked fails.
const Air& defaultAir() {
    static const Air air = std::get<Air>(parseAir(defaultAirText()));
    return air;
}

TEST(DefaultAir, CoversEveryBandAndTheAvoidedSpur) {
    const Air& air = defaultAir();
    // The spur the seek worker must skip: a stop there, but weak.
    const Station* spur = air.stationAt(9830);
    // Fatal, unlike the checks after it, because they dereference the pointer.
    ASSERT_NE(spur, nullptr);
    EXPECT_LE(spur->signal, 20);
    EXPECT_GT(spur->signal, air.threshold);

    int japanOnly = 0, chinaOnly = 0, usaGrid = 0, named = 0, unnamed = 0;
    for (const Station& s : air.stations) {
        // The counts overlap: one station may add to several of them. This one takes what lies
        // below 87.50 MHz.
        if (s.frequency >= 7600 && s.frequency < 8750) ++japanOnly;
        // A remainder means the station is off the 100 kHz grid, as 8755 is.
        if (s.frequency % 10 != 0) ++chinaOnly;
        // Steps of 200 kHz from 87.50: 8810 is 60 above and counts, 8800 is 50 above and does not.
        // The lower bound is tested first, so the subtraction cannot go below zero.
        if (s.frequency >= 8750 && s.frequency <= 10790 && (s.frequency - 8750) % 20 == 0) ++usaGrid;
        (s.name.empty() ? unnamed : named)++;
        // With the upper bound on the spur above, a signal of 20 parts the spur from each other
        // station.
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
    // Walks the range in 10 kHz steps. The fatal check ends it at the first loud gap instead of
    // reporting thousands.
    for (DWORD f = 7600; f <= 10800; ++f) {
        if (air.stationAt(f) == nullptr) {
            ASSERT_LE(air.signalAt(f), air.threshold) << f;
        }
    }
}

TEST(AirFile, ParsesSettingsStationsAndNames) {
    // The higher station comes first, 88 has no decimals, and extra blanks stand before, inside
    // and after the name, so one text covers sorting, number reading and trimming.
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
        // Only a fragment is compared, which leaves the rest of the wording free to change.
        EXPECT_NE(error.text().find(c.fragment), std::string::npos) << error.text();
        EXPECT_NE(error.text().find("air.conf line " + std::to_string(c.line)), std::string::npos);
    }
}

TEST(AirFile, OffendingTextIsQuotedShortAndEscaped) {
    const std::string huge(100000, 'w');
    const auto error = [](const std::string& text) {
        const auto result = parseAir(text);
        return std::holds_alternative<AirError>(result) ? std::get<AirError>(result).text() : std::string("parsed");
    };
    const std::string longWord = error("station 88.10 50 " + huge + "\n");
    // A word of 100000 characters must not be echoed whole into the message.
    EXPECT_LT(longWord.size(), 200u) << longWord.substr(0, 300);
    EXPECT_NE(longWord.find("'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...'"), std::string::npos) << longWord;
    // The explicit length carries the string past its NUL byte, where a plain literal would end,
    // and leaves out the final newline, which the last line does not need.
    const std::string binary = error(std::string("hum\x01\x00\xff\x1b[2J 3\n", 12));
    EXPECT_NE(binary.find("'hum\\x01\\x00\\xff\\x1b[2J'"), std::string::npos) << binary;
    // The cast matters where char is signed: a byte above 0x7F would be negative and fail the
    // comparison.
    for (char c : binary) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << binary;
    // Well-formed text other than ASCII is shown as it is.
    EXPECT_NE(error("station 88.10 50 tone:x\xc3\xa9\n").find("'tone:x\xc3\xa9'"), std::string::npos);
}

TEST(AirFile, TheRdsNameLimitCountsCharacters) {
    std::string name;
    // Twice the limit when counted in bytes, so a parser that measured bytes would refuse this
    // name.
    for (int i = 0; i < 64; ++i) name += "\xc3\xa9";  // 64 "é", 128 bytes
    const auto fits = parseAir("station 88.10 50 noise " + name + "\n");
    ASSERT_TRUE(std::holds_alternative<Air>(fits)) << std::get<AirError>(fits).text();
    EXPECT_EQ(std::get<Air>(fits).stations[0].name, std::wstring(64, L'\u00e9'));
    // The added "e" is the 65th character.
    const auto over = parseAir("station 88.10 50 noise " + name + "e\n");
    ASSERT_TRUE(std::holds_alternative<AirError>(over));
    EXPECT_NE(std::get<AirError>(over).text().find("longer than 64"), std::string::npos);
}

TEST(AirFile, RdsNamesHoldNoControlCharacters) {
    // A NUL would cut the published name short; an escape would reach the terminal.
    const std::pair<std::string, const char*> refused[] = {
        {std::string("AB\0CD", 5), "'\\x00'"},
        {"A\x1b[2JB", "'\\x1b'"},
        {"A\x7f", "'\\x7f'"},
        {"A\xc2\x85", "'\\xc2\\x85'"},
    };
    // U+0085 takes two bytes in UTF-8, so the last case expects both of them quoted.
    for (const auto& [name, shown] : refused) {
        const auto result = parseAir("threshold 12\nstation 88.10 50 noise " + name + "\n");
        ASSERT_TRUE(std::holds_alternative<AirError>(result)) << name;
        const std::string text = std::get<AirError>(result).text();
        EXPECT_NE(text.find("air.conf line 2: RDS name with control character " + std::string(shown)),
                  std::string::npos)
            << text;
    }
    // Blanks inside stay, as do characters beyond ASCII.
    const auto kept = parseAir("station 88.10 50 noise A\tB \xc2\xa0\xc3\xa9\n");
    ASSERT_TRUE(std::holds_alternative<Air>(kept)) << std::get<AirError>(kept).text();
    // U+00A0 is the first code point after the control range that ends at U+009F, so it has to
    // pass.
    EXPECT_EQ(std::get<Air>(kept).stations[0].name, L"A\tB \u00a0\u00e9");
}

TEST(AirFile, OnlyARegularFileOfASaneSizeIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir = tessaro::device::folder() / "air-files";
    // Entries left by an interrupted run would make mkfifo and the symlink below fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* fragment;
    };
    fs::create_directory(dir / "directory");
    // With no writer, a plain blocking open of this FIFO would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Reached through a link, so the refusal has to come from the target's type; reading it would
    // never end.
    fs::create_symlink("/dev/zero", dir / "zero");
    {
        std::ofstream big(dir / "big", std::ios::binary);
        // One long comment line of 2 MiB, which leaves its size as the reason to refuse it.
        big << std::string(2 * 1024 * 1024, '#');
    }
    for (const Case& c : {Case{"directory", "is a directory, not a regular file"},
                          Case{"fifo", "is a FIFO, not a regular file"}, Case{"zero", "is a device"},
                          Case{"big", "larger than 1024 KiB"}}) {
        const auto result = loadAirFile(dir / c.name);
        ASSERT_TRUE(std::holds_alternative<AirError>(result)) << c.name;
        EXPECT_NE(std::get<AirError>(result).text().find(c.fragment), std::string::npos)
            << std::get<AirError>(result).text();
    }
    // A missing file is still written with the default air, and read.
    const auto fresh = loadAirFile(dir / "air.conf");
    ASSERT_TRUE(std::holds_alternative<Air>(fresh));
    EXPECT_FALSE(std::get<Air>(fresh).stations.empty());
    std::ifstream written(dir / "air.conf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), defaultAirText());
    // The trailing dot in the pattern keeps air.conf itself from matching.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("air.conf."), std::string::npos)
            << "a temporary was left: " << entry.path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::fmr
