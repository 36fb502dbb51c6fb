// The radio's own string table, embedded from resources/manifest as the program gets it.
#include "platform/kernel/DebugOutput.h"
#include "platform/resources/Resources.h"
#include "platform/resources/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An id the table does not hold leaves an empty string in the buffer, so gaps can be checked as
// plain text. Up to 259 characters come back whole; a longer string would be cut.
std::wstring text(UINT id) {
    wchar_t buffer[260];
    LoadStringW(nullptr, id, buffer, 260);
    return buffer;
}

TEST(ProgramStrings, TheTableParsesWhole) {
    const std::optional<std::span<const BYTE>> bytes = tessaro::resources::find(tessaro::resources::Type::Strings, 1);
    ASSERT_TRUE(bytes.has_value());
    const auto parsed = tessaro::resources::parseStringTable(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Has to be an ASSERT: the count below goes through parsed.value, which a failed parse does
    // not give.
    ASSERT_TRUE(parsed) << "line " << parsed.error.line << ": " << parsed.error.message;
    // 1-20, 23, 25-54, 102-119, 125.
    EXPECT_EQ(parsed.value->size(), 20u + 1u + 30u + 18u + 1u);
}

TEST(ProgramStrings, BlanksQuotesAndLineBreaksSurvive) {
    EXPECT_EQ(text(1), L"FM Radio");
    // The blank at the end belongs to the string, as do the two blanks in a row in string 32, so
    // the comparisons fail if a parser trims or merges them.
    EXPECT_EQ(text(14), L"FM Radio on ");
    EXPECT_EQ(text(16), L"Headset on ");
    EXPECT_EQ(text(32), L"Turn radio on again after a  phone call");
    EXPECT_EQ(text(42), L"WAKEDESK");
    EXPECT_EQ(text(104),
              L"Channel list is empty\nPress \"Self-tuning\" to create \npreset channels automatically.");
    EXPECT_EQ(text(114), L"The channel list has been updated.\nTo continue, please click Done");
    EXPECT_EQ(text(21), L"");  // the table has gaps
}

}  // namespace
