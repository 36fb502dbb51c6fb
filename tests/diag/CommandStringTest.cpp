// The command string: field widths, the 31-character limit, the leniency of each field's
// conversion (a sign included), bad input that must neither crash nor read past the
// string nor say more than the fields can, the volume mapping and the display text.
#include "tools/diag/CommandString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    const char* name;
    std::wstring text;
    bool parsed;
    DWORD power, frequency, volume, output;
};

class CommandStringParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandStringParse, ReadsEachFieldOnItsOwn) {
    const ParseCase& c = GetParam();
    DIAGCOMMAND command{7, 7, 7, 7};
    EXPECT_EQ(ParseCommandString(c.text.c_str(), &command), c.parsed ? TRUE : FALSE);
    EXPECT_EQ(command.dwPower, c.power);
    EXPECT_EQ(command.dwFrequency, c.frequency);
    EXPECT_EQ(command.dwVolume, c.volume);
    EXPECT_EQ(command.dwOutput, c.output);
}

const std::wstring k31 = L"01036B0A01" + std::wstring(21, L'Z');
const std::wstring k32 = k31 + L"Z";

INSTANTIATE_TEST_SUITE_P(
    Table, CommandStringParse,
    ::testing::Values(
        ParseCase{"Example", L"01036B0A01", true, 1, 875, 10, 1},
        ParseCase{"LowerCase", L"01036b0a01", true, 1, 875, 10, 1},
        ParseCase{"Empty", L"", false, 0, 0, 0, 0},
        ParseCase{"PowerAlone", L"01", true, 1, 0, 0, 0},
        ParseCase{"CutInsideFrequency", L"0103", true, 1, 3, 0, 0},
        ParseCase{"PowerOff", L"00036B0A01", true, 0, 875, 10, 1},
        ParseCase{"Largest", L"FFFFFFFFFF", true, 255, 65535, 255, 255},
        ParseCase{"AfterTheTenthIgnored", L"01036B0A01FFFF", true, 1, 875, 10, 1},
        ParseCase{"ThirtyOneParsed", k31, true, 1, 875, 10, 1},
        ParseCase{"ThirtyTwoNotParsed", k32, false, 0, 0, 0, 0},
        // Each field stops at its first non-digit; an unreadable field is 0.
        ParseCase{"NonHexStopsTheField", L"0G03G6ZZ1Q", true, 0, 3, 0, 1},
        ParseCase{"LeadingBlank", L" 1 36B 0A 1", true, 1, 875, 0, 0xA},
        ParseCase{"PlusSign", L"+1+36B+A+1", true, 1, 875, 10, 1},
        ParseCase{"HexPrefix", L"0x0x1F0x0x", true, 0, 0x1F, 0, 0},
        // A minus sign keeps its meaning: the field is the 32-bit word of a negative value,
        // so a power of -1 is not 0 and turns the radio on.
        ParseCase{"MinusPower", L"-1036B0A01", true, 0xFFFFFFFF, 875, 10, 1},
        ParseCase{"MinusEveryField", L"-1-FFF-1-1", true, 0xFFFFFFFF, 0xFFFFF001, 0xFFFFFFFF, 0xFFFFFFFF},
        ParseCase{"MinusInOneField", L"01-36B0A01", true, 1, static_cast<DWORD>(-0x36B), 0xA, 1},
        ParseCase{"BlankThenMinus", L"01 -360A-A", true, 1, static_cast<DWORD>(-0x36), 10, 0xFFFFFFF6},
        // A sign or a blank with no digit behind it inside the field is unreadable.
        ParseCase{"SignWithoutDigit", L"-+-+-+-+-+", true, 0, 0, 0, 0},
        ParseCase{"MinusCutByTheEnd", L"01036B0A-", true, 1, 875, 10, 0},
        ParseCase{"MinusZero", L"-0-000-0-0", true, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CommandString, NoStringOrNoResultIsNotParsed) {
    DIAGCOMMAND command{7, 7, 7, 7};
    EXPECT_FALSE(ParseCommandString(nullptr, &command));
    EXPECT_EQ(command.dwPower + command.dwFrequency + command.dwVolume + command.dwOutput, 0u);
    EXPECT_FALSE(ParseCommandString(L"01036B0A01", nullptr));
}

TEST(CommandString, StopsAtTheTerminatorAndNeverReadsBeyondIt) {
    // An embedded NUL ends the string: what follows is never looked at. The buffer is
    // cut right behind the terminator, so a read past it would trip the address checker.
    const wchar_t withNul[] = {L'0', L'1', L'0', L'\0', L'F', L'F', L'F', L'F', L'F', L'F'};
    DIAGCOMMAND command;
    EXPECT_TRUE(ParseCommandString(withNul, &command));
    EXPECT_EQ(command.dwPower, 1u);
    EXPECT_EQ(command.dwFrequency, 0u);
    EXPECT_EQ(command.dwVolume, 0u);

    auto* tight = new wchar_t[3]{L'0', L'1', L'\0'};
    EXPECT_TRUE(ParseCommandString(tight, &command));
    EXPECT_EQ(command.dwPower, 1u);
    delete[] tight;
}

TEST(CommandString, LongAndInvalidTextIsRefusedOrReadSafely) {
    DIAGCOMMAND command;
    const std::wstring huge(10000, L'1');
    EXPECT_FALSE(ParseCommandString(huge.c_str(), &command));
    EXPECT_EQ(command.dwPower, 0u);

    // Lone surrogates and values beyond Unicode are no digits: the fields they sit in read 0.
    const std::wstring invalid = {L'0', L'1', static_cast<wchar_t>(0xD800), L'3', L'6', L'B',
                                  static_cast<wchar_t>(0x110000), L'A', static_cast<wchar_t>(0xDFFF), L'1'};
    EXPECT_TRUE(ParseCommandString(invalid.c_str(), &command));
    EXPECT_EQ(command.dwPower, 1u);
    EXPECT_EQ(command.dwFrequency, 0u);
    EXPECT_EQ(command.dwVolume, 0u);
    EXPECT_EQ(command.dwOutput, 0u);
}

TEST(CommandString, VolumeMapping) {
    const std::pair<DWORD, DWORD> cases[] = {{0x00, 0}, {0x01, 5}, {0x0A, 23}, {0xFF, 513}};
    for (const auto& [step, sent] : cases) EXPECT_EQ(MapVolume(step), sent) << step;
}

TEST(CommandString, DisplayTextShowsTheParsedValuesOrNothing) {
    WCHAR text[DIAG_DISPLAY_LENGTH];
    FormatDisplayText(DIAGCOMMAND{1, 875, 10, 1}, TRUE, text, DIAG_DISPLAY_LENGTH);
    EXPECT_STREQ(text, L"Radio On/Off (1)\r\n\r\nFrequency (875)\r\n\r\nVolume (10)\r\n\r\nOutput Ear/Speaker (1)\r\n");
    FormatDisplayText(DIAGCOMMAND{1, 875, 10, 1}, FALSE, text, DIAG_DISPLAY_LENGTH);
    EXPECT_STREQ(text, L"");

    FormatDisplayText(DIAGCOMMAND{0xFFFFFFFF, 875, 0xFFFFFFFD, 1}, TRUE, text, DIAG_DISPLAY_LENGTH);
    EXPECT_STREQ(text, L"Radio On/Off (-1)\r\n\r\nFrequency (875)\r\n\r\nVolume (-3)\r\n\r\nOutput Ear/Speaker (1)\r\n");

    WCHAR small[12];
    small[11] = L'#';
    FormatDisplayText(DIAGCOMMAND{255, 65535, 255, 255}, TRUE, small, 11);
    EXPECT_EQ(small[11], L'#');
    EXPECT_EQ(std::wstring(small).size(), 10u);
}

}  // namespace
