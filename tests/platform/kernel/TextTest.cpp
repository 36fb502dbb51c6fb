// UTF-8 <-> wide conversion, with invalid input replaced rather than passed on.
#include "platform/kernel/Text.h"

#include <gtest/gtest.h>

namespace {

using namespace tessaro::text;

TEST(Text, Utf8RoundTripsAndInvalidInputBecomesReplacement) {
    // The rows cover UTF-8 sequences of one to four bytes and the empty string, and each is
    // checked in both directions.
    const struct {
        std::string utf8;
        std::wstring wide;
    } valid[] = {
        {"FM Radio", L"FM Radio"},
        {"", L""},
        {"\xC3\xA9t\xC3\xA9", L"\u00e9t\u00e9"},
        {"\xE2\x82\xAC 5", L"\u20ac 5"},
        {"\xF0\x9F\x93\xBB", L"\U0001F4FB"},
    };
    for (const auto& c : valid) {
        EXPECT_EQ(toWide(c.utf8), c.wide);
        EXPECT_EQ(toUtf8(c.wide), c.utf8);
        // The text already in the target must survive, so the append may not clear or overwrite
        // it.
        std::string appended = "kept ";
        appendUtf8(appended, c.wide);
        EXPECT_EQ(appended, "kept " + c.utf8);
    }

    // These go one way only, since U+FFFD no longer tells which bytes it replaced. A cut or
    // out-of-range sequence yields one replacement for all its bytes, but C0 AF yields one for
    // each byte.
    const struct {
        std::string utf8;
        std::wstring wide;
    } invalid[] = {
        {"a\x80z", L"a\ufffdz"},             // stray continuation
        {"a\xE2\x82", L"a\ufffd"},           // cut short at the end
        {"\xE2\x82z", L"\ufffdz"},           // cut short before an ASCII byte, which survives
        {"\xC0\xAF", L"\ufffd\ufffd"},       // overlong '/'
        {"\xED\xA0\x80", L"\ufffd"},         // UTF-16 surrogate
        {"\xF4\x90\x80\x80", L"\ufffd"},     // past U+10FFFF
        {"\xFF", L"\ufffd"},
    };
    for (const auto& c : invalid) EXPECT_EQ(toWide(c.utf8), c.wide) << c.utf8;

    // 0x110000 needs a wchar_t wider than 16 bits.
    const std::wstring badWide{static_cast<wchar_t>(0xD800), L'a', static_cast<wchar_t>(0x110000)};
    // The literal is split because a hex escape would otherwise take the following "a" as another
    // digit.
    EXPECT_EQ(toUtf8(badWide), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
}

TEST(Text, CopyToCutsAndAlwaysTerminates) {
    wchar_t buffer[6];
    const struct {
        std::size_t count;
        const wchar_t* src;
        // The count includes the terminator: 6 leaves room for five characters of "abcdef", and 1
        // for none.
        const wchar_t* want;
    } cases[] = {{6, L"abc", L"abc"}, {6, L"abcdef", L"abcde"}, {1, L"abc", L""}, {6, L"", L""}};
    for (const auto& c : cases) {
        // Refilled for each case, so a missing terminator or a stray write cannot hide behind what
        // the previous case left.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        copyTo(buffer, c.count, c.src);
        EXPECT_STREQ(buffer, c.want);
        // Only the case with count 1 enters this loop, checking elements 1 to 5.
        for (std::size_t i = c.count; i < 6; ++i) EXPECT_EQ(buffer[i], L'#') << "written past the count";
    }
    copyTo(nullptr, 5, L"x");  // nothing to write into: nothing happens
}

}  // namespace
