// LoadStringW with the Windows truncation rules, over the fixture's string table.
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoadString, CopiesAtMostOneLessThanTheBufferAndTerminates) {
    // String 5 is "ABCDEFGHIJ" (10 characters).
    struct Case {
        int cchBufferMax;
        int expectedCount;
        const wchar_t* expectedText;
    };
    const Case cases[] = {
        {100, 10, L"ABCDEFGHIJ"},
        {11, 10, L"ABCDEFGHIJ"},  // exactly fits with its terminator
        {10, 9, L"ABCDEFGHI"},    // one short: the last character goes
        {4, 3, L"ABC"},
        {2, 1, L"A"},
        {1, 0, L""},  // room for the terminator only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cchBufferMax);
        wchar_t buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(LoadStringW(nullptr, 5, buffer, c.cchBufferMax), c.expectedCount);
        EXPECT_EQ(std::wstring(buffer), c.expectedText);
        // Nothing is written past the buffer the caller gave.
        EXPECT_EQ(buffer[c.cchBufferMax], L'#');
    }
}

TEST(LoadString, ZeroLengthBufferGivesAReadOnlyPointerAndTheLength) {
    LPCWSTR text = nullptr;
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 1, reinterpret_cast<LPWSTR>(&text), 0), 8);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), L"FM Radio");
    // The same pointer on every call: the table lives for the whole run.
    LPCWSTR again = nullptr;
    LoadStringW(nullptr, 1, reinterpret_cast<LPWSTR>(&again), 0);
    EXPECT_EQ(again, text);
}

TEST(LoadString, EscapesBecomeLineBreaksAndQuotes) {
    wchar_t buffer[260];
    const int count = LoadStringW(nullptr, 104, buffer, 260);
    const std::wstring expected =
        L"Channel list is empty\nPress \"Self-tuning\" to create \npreset channels automatically.";
    EXPECT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(buffer), expected);
}

TEST(LoadString, MissingAndEmptyStringsGiveZeroAndAnEmptyBuffer) {
    wchar_t buffer[16] = L"leftover";
    SetLastError(0);
    EXPECT_EQ(LoadStringW(nullptr, 777, buffer, 16), 0);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    wcscpy(buffer, L"leftover");
    EXPECT_EQ(LoadStringW(nullptr, 6, buffer, 16), 0);  // present but empty
    EXPECT_EQ(buffer[0], L'\0');

    EXPECT_EQ(LoadStringW(nullptr, 1, nullptr, 16), 0);
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, -1), 0);
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x12340000)), 1, buffer, 16), 0);
}

}  // namespace
