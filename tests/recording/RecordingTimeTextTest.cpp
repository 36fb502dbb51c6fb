// The elapsed-time text of a recording: two digits each, hours wrapping at a day.
#include "recording/Recorder.h"

#include <gtest/gtest.h>

#include <string>

// Each row stores its seconds in the shared g_Recording, formats them into a buffer filled with
// '#', and checks the text and the unit after it.
TEST(RecordingTimeText, TwoDigitsEachAndHoursModuloADay) {
    // 0xFFFFFFFF is 49710 whole days plus 23295 seconds, hence 06:28:15.
    const struct {
        DWORD seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"00:00:00"},      {9, L"00:00:09"},         {10, L"00:00:10"},        {59, L"00:00:59"},
        {60, L"00:01:00"},     {3599, L"00:59:59"},      {3600, L"01:00:00"},      {3725, L"01:02:05"},
        {86399, L"23:59:59"},  {86400, L"00:00:00"},     {90000, L"01:00:00"},     {0xFFFFFFFFu, L"06:28:15"},
    };
    for (const auto& c : cases) {
        g_Recording.dwElapsedSeconds = c.seconds;
        WCHAR szText[16];
        std::wmemset(szText, L'#', 16);
        GetRecordingTimeText(szText);
        EXPECT_EQ(std::wstring(szText), c.text) << c.seconds;
        // Eight characters and the terminator take indexes 0 to 8.
        EXPECT_EQ(szText[9], L'#') << "nothing written past the 9 units";
    }
    g_Recording.dwElapsedSeconds = 0;
}
