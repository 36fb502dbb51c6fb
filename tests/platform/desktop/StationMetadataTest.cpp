// The station as a media widget shows it, from whatever another program left in the
// RDS name.
#include "platform/desktop/StationMetadata.h"

#include <gtest/gtest.h>

using tessaro::desktop::describeStation;

// Frequencies count steps of 10 kHz, so 9700 prints as 97.00 MHz. A usable name becomes the title
// and moves the frequency to the artist; an empty or all-blank name leaves the frequency as title
// and the artist empty.
TEST(StationMetadata, NamesTheStationByItsRdsNameOrItsFrequency) {
    struct Case {
        DWORD frequency;
        std::wstring psName;
        const char* title;
        const char* artist;
        const char* trackId;
    };
    const std::wstring longName(300, L'X');
    // Control characters must not reach the widget: the tab turns into a space and the trailing
    // escape leaves no trace. A lone surrogate becomes U+FFFD. With frequency 0 even a good name
    // is ignored.
    for (const Case& c : {
             Case{9700, L"ONE", "ONE", "97.00 MHz", "/org/tessaro/station/9700"},
             Case{9700, L"", "97.00 MHz", "", "/org/tessaro/station/9700"},
             Case{10795, L"  RADIO 7 ", "RADIO 7", "107.95 MHz", "/org/tessaro/station/10795"},  // RDS pads to 8
             Case{7600, L"        ", "76.00 MHz", "", "/org/tessaro/station/7600"},
             Case{8750, L"A\tB\x1b", "A B", "87.50 MHz", "/org/tessaro/station/8750"},
             Case{8750, L"Caf\u00e9 \U0001F4FB", "Caf\xc3\xa9 \xf0\x9f\x93\xbb", "87.50 MHz", "/org/tessaro/station/8750"},
             Case{8750, std::wstring(L"\xD800", 1), "\xef\xbf\xbd", "87.50 MHz", "/org/tessaro/station/8750"},
             Case{0, L"ONE", "FM Radio", "", "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
         }) {
        SCOPED_TRACE(c.title);
        auto m = describeStation(c.frequency, c.psName);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.artist, c.artist);
        EXPECT_EQ(m.trackId, c.trackId);
        EXPECT_EQ(m.album, "FM Radio");
    }
    // A title is cut at 64 characters, here from 300.
    EXPECT_EQ(describeStation(9700, longName).title, std::string(64, 'X'));
}
