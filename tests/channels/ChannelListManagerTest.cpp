/*
 * Checks the channel list in memory: adding, deleting, updating and sorting entries, looking up
 * and walking presets, choosing the current channel, and the band limits. Most tests build a list
 * with fill or AddChannel, call a method and compare the whole list with entriesOf, often along
 * with the two counters. The list and the current channel are separate state, so several tests
 * change one and look at the other. Log lines are checked as well, by searching the captured debug
 * output. Settings, registry and capture are shared by the whole process, which is why the fixture
 * resets settings and capture before each test.
 */
#include "channels/ChannelListManager.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/Registry.h"
#include "settings/TessaroSettings.h"
#include "tests/channels/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using channeltest::Entry;
using channeltest::entriesOf;
using channeltest::fill;

namespace {

class ChannelListManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        channeltest::resetSettings();
        tessaro::kernel::setDebugCapture(true);
        // Cleared once capture is on, so logged() finds only what this test has caused.
        tessaro::kernel::clearCapturedDebugOutput();
    }
    // The capture switch is global and would stay on for the tests of other files.
    void TearDown() override { tessaro::kernel::setDebugCapture(false); }

    // The prefix and the line end belong to the search, so a text ending in "= 1" does not match a
    // line that ends in "= 12".
    static bool logged(const std::wstring& line) {
        return tessaro::kernel::capturedDebugOutput().find(L"[TESSARO APP] " + line + L"\r\n") != std::wstring::npos;
    }

    CChannelListManager manager;
};

TEST_F(ChannelListManagerTest, StartsEmptyOnTheLowestFrequency) {
    EXPECT_EQ(manager.GetAllChannelCnt(), 0);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u);
    const CHANNELINFO current = manager.GetCurrentChannel();
    EXPECT_EQ(current.dwFrequency, 8750u);
    EXPECT_EQ(current.nPresetIndex, 0);
    EXPECT_EQ(current.bPreset, 0);
    EXPECT_STREQ(current.szNote, L"");
}

TEST_F(ChannelListManagerTest, AddRefusesADuplicateAndKeepsTheFirstEntryWhole) {
    EXPECT_EQ(manager.AddChannel(TRUE, 2, 9000, L"First"), 1);
    EXPECT_TRUE(logged(L"AddChannel() ChannelInfo.dwFrequency = 9000 , m_dwAllChannelCount = 1"));
    EXPECT_EQ(manager.AddChannel(FALSE, 0, 9100, L""), 1);
    // Differs from the first entry in flag, index and note, so any of them leaking into the list
    // would show below.
    EXPECT_EQ(manager.AddChannel(FALSE, 5, 9000, L"Second"), 0);
    EXPECT_TRUE(logged(L"CChannelListManager::IsInChannelList() index = 0, dwFrequency = 9000"));

    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{9000, TRUE, 2, L"First"}, {9100, FALSE, 0, L""}}));
    EXPECT_EQ(manager.GetAllChannelCnt(), 2);
    // The refused channel must not have been counted either; only the first entry has its flag
    // set.
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 1u);
    EXPECT_EQ(manager.IsInChannelList(9100), 1);
    EXPECT_EQ(manager.IsInChannelList(9200), -1);
}

TEST_F(ChannelListManagerTest, DeleteKeepsCountsEqualToTheList) {
    fill(manager, {{8800, TRUE, 1, L"a"}, {8900, FALSE, 0, L"b"}, {9000, TRUE, 2, L"c"}, {9100, FALSE, 0, L"d"}});
    // Taken from the back first, so index 0 still means the same entry for the next delete.
    EXPECT_EQ(manager.DeleteChannel(3), 1);  // the last entry
    // The logged count is the one before the removal, hence 4 and not 3.
    EXPECT_TRUE(logged(L" CChannelListManager::DeleteChannel() iIndex = 3, m_dwAllChannelCount = 4"));
    EXPECT_EQ(manager.DeleteChannel(0), 1);  // a preset in front
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{8900, FALSE, 0, L"b"}, {9000, TRUE, 2, L"c"}}));
    EXPECT_EQ(manager.GetAllChannelCnt(), 2);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 1u);
    // A deleted frequency can be added again; an index outside the list is refused.
    EXPECT_EQ(manager.AddChannel(FALSE, 0, 8800, L""), 1);
    // The list holds three entries again, so 3 is the first index past its end.
    EXPECT_EQ(manager.DeleteChannel(3), 0);
    EXPECT_EQ(manager.DeleteChannel(-1), 0);
    EXPECT_EQ(manager.GetAllChannelCnt(), 3);

    manager.ClearChannelList();
    EXPECT_EQ(manager.GetAllChannelCnt(), 0);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u);
    EXPECT_EQ(manager.IsInChannelList(9000), -1);
}

TEST_F(ChannelListManagerTest, UpdateRewritesOnlyAnEntryGivenItsOwnFrequency) {
    fill(manager, {{8800, FALSE, 0, L""}, {8900, TRUE, 3, L"x"}});
    // The preset count goes from 1 to 2 with the bind and back to 1 with the unbind, so the 1
    // below needs both changes counted.
    manager.UpdateChannel(0, TRUE, 4, 8800, L"Bound");  // bind
    manager.UpdateChannel(1, FALSE, 0, 8900, L"");      // unbind
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{8800, TRUE, 4, L"Bound"}, {8900, FALSE, 0, L""}}));
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 1u);

    const std::vector<Entry> before = entriesOf(manager);
    // Index and frequency have to name the same entry. That keeps a caller whose index has gone
    // stale, after a delete or a sort, from overwriting a neighbour. Each of the three calls
    // breaks the rule in another way and must change neither the list nor the count.
    manager.UpdateChannel(1, TRUE, 6, 9999, L"not in the list");
    manager.UpdateChannel(1, TRUE, 6, 8800, L"another entry's frequency");
    manager.UpdateChannel(5, TRUE, 6, 8800, L"no such index");
    EXPECT_EQ(entriesOf(manager), before);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 1u);
}

TEST_F(ChannelListManagerTest, PresetLookUpsTakeTheFirstMatchInListOrder) {
    // Preset 3 is bound twice, at indexes 1 and 2, so each look-up has to show which of the two it
    // takes.
    fill(manager, {{8800, FALSE, 0, L""}, {8900, TRUE, 3, L"early"}, {9000, TRUE, 3, L"late"}, {9100, TRUE, 6, L""}});
    EXPECT_EQ(manager.GetVectorListIndex(3), 1);
    EXPECT_TRUE(logged(L"GetVectorListIndex() nPresetIndex = 3 -> nVertorIndex = 1"));
    EXPECT_EQ(manager.GetVectorListIndex(0), -1);  // 0 is "not bound", never searched
    EXPECT_EQ(manager.GetVectorListIndex(7), -1);
    EXPECT_EQ(manager.GetVectorListIndex(2), -1);

    EXPECT_EQ(manager.GetFrequenccy(3), 8900u);
    EXPECT_TRUE(logged(L"GetFrequenccy() nIndex = 3"));
    // 0 stands for "no channel on this preset", so callers can test the result as a condition.
    EXPECT_EQ(manager.GetFrequenccy(1), 0u);

    WCHAR szNote[MAX_PATH] = L"stale";
    // On success the result is the caller's own buffer, which lets the call be used directly as a
    // string.
    EXPECT_EQ(manager.GetNote(3, szNote, MAX_PATH), szNote);
    EXPECT_STREQ(szNote, L"early");
    // A miss gives null and also empties the buffer, so the note of the earlier call cannot be
    // taken for this preset's.
    EXPECT_EQ(manager.GetNote(1, szNote, MAX_PATH), nullptr);
    EXPECT_STREQ(szNote, L"");
    EXPECT_NE(manager.GetNote(6, szNote, MAX_PATH), nullptr);  // an empty note is still a note
    EXPECT_STREQ(szNote, L"");
}

TEST_F(ChannelListManagerTest, SetCurrentChannelByFrequencyOrByPreset) {
    fill(manager, {{9000, TRUE, 2, L"Two"}});
    // Tuning by frequency has no list entry to take a note from and uses this name instead.
    channeltest::setRDSName(L"RADIO 7");

    // -1 selects by frequency, and 0 is refused as one; the current channel stays where it was.
    EXPECT_EQ(manager.SetCurrentChannel(-1, 0), 0);
    EXPECT_EQ(manager.GetCurrentFrequency(), 8750u);

    EXPECT_EQ(manager.SetCurrentChannel(2, 0), 1);
    CHANNELINFO current = manager.GetCurrentChannel();
    EXPECT_EQ(current.dwFrequency, 9000u);
    EXPECT_EQ(current.nPresetIndex, 2);
    EXPECT_STREQ(current.szNote, L"Two");

    // Index, note and flag of preset 2 must all be replaced, not the frequency alone.
    EXPECT_EQ(manager.SetCurrentChannel(-1, 10110), 1);
    current = manager.GetCurrentChannel();
    EXPECT_EQ(current.dwFrequency, 10110u);
    EXPECT_EQ(current.nPresetIndex, 0);
    EXPECT_STREQ(current.szNote, L"RADIO 7");
    EXPECT_EQ(current.bPreset, 0);

    // With a preset given the frequency is not a fallback: 9999 is ignored and the call fails.
    EXPECT_EQ(manager.SetCurrentChannel(4, 9999), 0);  // no channel on preset 4
    EXPECT_EQ(manager.GetCurrentFrequency(), 10110u);
}

TEST_F(ChannelListManagerTest, PresetWalksWrapAndSkipEmptyPresets) {
    // The walk goes round the presets 1 to 6. With 1 and 4 bound and 6 current, up wraps to 1,
    // while down passes 5 and stops at 4. From 1, up passes 2 and 3, and down wraps to 6 and
    // passes 5, so both reach 4. With no current preset, up begins at 1 and down at 6. A lone
    // bound preset comes back to itself.
    struct Case {
        std::vector<int> bound;  // preset indexes bound, flag set
        int current;             // preset index of the current channel, 0 = none
        int up, down;
    } cases[] = {
        {{1, 4}, 6, 1, 4}, {{1, 4}, 1, 4, 4}, {{1, 4}, 0, 1, 4}, {{1, 4}, 4, 1, 1},
        {{6}, 6, 6, 6},    {{2}, 0, 2, 2},    {{1, 2, 3, 4, 5, 6}, 3, 4, 2},
    };
    for (const Case& c : cases) {
        CChannelListManager m;
        DWORD f = 9000;
        // Each channel gets a new frequency, as a repeated one would be refused and leave its
        // preset unbound.
        for (int n : c.bound) m.AddChannel(TRUE, n, f += 10, L"");
        if (c.current) {
            // The current channel may be a preset that has since been unbound.
            const bool bStillBound = std::find(c.bound.begin(), c.bound.end(), c.current) != c.bound.end();
            // Only a bound preset can be made current, so the missing one is added, chosen and
            // deleted again. The current channel keeps its preset index after the delete, and that
            // is where the walk has to start.
            if (!bStillBound) m.AddChannel(TRUE, c.current, 12000, L"");
            ASSERT_EQ(m.SetCurrentChannel(c.current, 0), 1);
            if (!bStillBound) m.DeleteChannel(m.IsInChannelList(12000));
        }
        EXPECT_EQ(m.FavoriteChannelUp(), c.up) << "current " << c.current;
        EXPECT_EQ(m.PresetChannelDown(), c.down) << "current " << c.current;
    }
    // Both lines come from the last case, which binds all six presets. They were logged by another
    // manager object, but the capture is shared.
    EXPECT_TRUE(logged(L"FavoriteChannelUp()  m_dwPresetChannelCount = 6"));
    EXPECT_TRUE(logged(L"PresetChannelDown()  m_dwPresetChannelCount = 6"));

    // Preset indexes without the flag do not count: the walks give 0.
    fill(manager, {{9000, FALSE, 1, L""}, {9100, FALSE, 5, L""}});
    EXPECT_EQ(manager.FavoriteChannelUp(), 0);
    EXPECT_EQ(manager.PresetChannelDown(), 0);
    // A flag without an index counts, but no preset is found.
    fill(manager, {{9000, TRUE, 0, L""}});
    EXPECT_EQ(manager.FavoriteChannelUp(), 0);
    EXPECT_EQ(manager.PresetChannelDown(), 0);
}

TEST_F(ChannelListManagerTest, SortIsAscendingUnsignedAndCarriesEachEntryWhole) {
    std::vector<DWORD> frequencies(500);
    // 500 frequencies in a row, from 8750 to 9249, before the two extremes are added.
    std::iota(frequencies.begin(), frequencies.end(), 8750u);
    frequencies.push_back(0xFFFFFFF0u);  // above every other as unsigned, below as signed
    frequencies.push_back(0);
    std::mt19937 rng(7);
    std::shuffle(frequencies.begin(), frequencies.end(), rng);
    manager.ClearChannelList();
    // Flag, index and note all follow from the frequency, so each entry can be worked out again
    // after the sort. 8751, for one, divides by 3 and leaves 1 when divided by 7, so it must still
    // have its flag set, index 1 and the note "8751".
    for (DWORD f : frequencies) manager.AddChannel(f % 3 == 0, static_cast<INT>(f % 7), f, std::to_wstring(f).c_str());

    EXPECT_EQ(manager.SortChannelList(1), 1);  // other orders leave it alone
    std::vector<Entry> entries = entriesOf(manager);
    EXPECT_EQ(entries.front().dwFrequency, frequencies.front());

    EXPECT_EQ(manager.SortChannelList(0), 1);
    entries = entriesOf(manager);
    std::sort(frequencies.begin(), frequencies.end());
    ASSERT_EQ(entries.size(), frequencies.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DWORD f = frequencies[i];
        EXPECT_EQ(entries[i], (Entry{f, static_cast<BOOLEAN>(f % 3 == 0), static_cast<INT>(f % 7), std::to_wstring(f)}));
    }
    // Look-ups have to follow the new order too: the largest value now sits at the last index.
    EXPECT_EQ(manager.IsInChannelList(0xFFFFFFF0u), static_cast<int>(entries.size()) - 1);
}

TEST_F(ChannelListManagerTest, NotesAreCutToTheFieldBetweenCharacters) {
    const std::wstring ascii(300, L'n');
    const std::wstring astral = L"\U0001F4FB";  // two UTF-16 units
    // The field holds 259 UTF-16 units and a terminator. A pair that would be split is left out
    // whole, so 258 letters stay 258. The last case shows that units are counted and not UTF-8
    // bytes: 200 accented letters leave room for 59 more.
    struct Case {
        std::wstring note;
        std::wstring stored;
    } cases[] = {
        {ascii, ascii.substr(0, 259)},
        {std::wstring(257, L'a') + astral, std::wstring(257, L'a') + astral},  // exactly 259 units
        {std::wstring(258, L'a') + astral, std::wstring(258, L'a')},           // the pair would not fit
        {std::wstring(200, L'\u00e9') + std::wstring(100, L'z'), std::wstring(200, L'\u00e9') + std::wstring(59, L'z')},
    };
    DWORD f = 9000;
    for (const Case& c : cases) {
        // A new frequency for each case, since the same one would be refused as a duplicate.
        ++f;
        ASSERT_EQ(manager.AddChannel(FALSE, 0, f, c.note.c_str()), 1);
        CHANNELINFO info{};
        ASSERT_TRUE(manager.GetChannel(manager.IsInChannelList(f), &info));
        EXPECT_EQ(std::wstring(info.szNote), c.stored);
        // An update stores its note by a path of its own, so the cut is checked there as well.
        manager.UpdateChannel(manager.IsInChannelList(f), TRUE, 1, f, c.note.c_str());
        ASSERT_TRUE(manager.GetChannel(manager.IsInChannelList(f), &info));
        EXPECT_EQ(std::wstring(info.szNote), c.stored);
    }
    CHANNELINFO info{};
    // The cases left one entry each, so their number is the first index past the end.
    EXPECT_FALSE(manager.GetChannel(static_cast<int>(std::size(cases)), &info));
    EXPECT_FALSE(manager.GetChannel(-1, &info));

    // The RDS name becomes the current channel's note under the same rule.
    channeltest::setRDSName((std::wstring(258, L'r') + astral).c_str());
    // The 258 letters leave one unit free, too few for the pair, so it is dropped here as well.
    manager.SetCurrentChannel(-1, 9500);
    EXPECT_EQ(std::wstring(manager.GetCurrentChannel().szNote), std::wstring(258, L'r'));
}

TEST_F(ChannelListManagerTest, AvailabilityFollowsTheBandPlan) {
    // Both ends of region 1 belong to the band, 8750 and 10800, while in region 0 10800 is already
    // outside. The largest 32-bit value must be refused as too high and not taken for -1.
    struct Case {
        DWORD region, frequency;
        int available;
    } cases[] = {
        {1, 8750, 1}, {1, 10800, 1}, {1, 8749, 0}, {1, 10801, 0}, {0, 10790, 1},  {0, 10800, 0},
        {2, 7600, 1}, {2, 7599, 0},  {1, 0, 0},    {1, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        // The manager is not told of the change: it has to take the region from the global
        // settings when asked.
        g_TessaroSettings.SetRegion(c.region);
        EXPECT_EQ(manager.IsAvailable(c.frequency), c.available) << c.region << " " << c.frequency;
    }
    EXPECT_TRUE(logged(L"CChannelListManager::IsAvailable() dwFequency = 7599"));
}

TEST_F(ChannelListManagerTest, LastFrequencyComesBackOnlyInsideTheBand) {
    const LPCWSTR kKey = L"System\\State\\Velmora\\Tessaro";
    // A stored value outside the band gives way to the band's lowest frequency, and so does a
    // missing one. In region 1, 10800 is kept but 10810 turns into 8750; in region 2 a missing
    // value gives 7600.
    struct Case {
        DWORD region;
        bool stored;
        DWORD value, loaded;
    } cases[] = {
        {1, true, 10800, 10800}, {1, true, 10810, 8750}, {1, true, 9420, 9420},
        {1, false, 0, 8750},     {2, false, 0, 7600},    {2, true, 7600, 7600}, {0, true, 10800, 8750},
    };
    for (const Case& c : cases) {
        g_TessaroSettings.SetRegion(c.region);
        if (c.stored) {
            ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Frequency", c.value), S_OK);
        } else {
            // Removes what the case before has stored, which would otherwise be read as this
            // case's value.
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Frequency");
        }
        fill(manager, {{9000, TRUE, 1, L"p"}});
        // Starts on a preset with a note, so the load has to clear both index and note and not
        // just set the frequency.
        manager.SetCurrentChannel(1, 0);

        EXPECT_EQ(manager.LoadLastFrequency(), 1);
        const CHANNELINFO current = manager.GetCurrentChannel();
        EXPECT_EQ(current.dwFrequency, c.loaded) << c.region << " " << c.value;
        EXPECT_EQ(current.nPresetIndex, 0);
        EXPECT_STREQ(current.szNote, L"");
    }

    // Set by frequency and absent from the list, which shows that the save takes the current
    // channel and not a list entry.
    manager.SetCurrentChannel(-1, 9730);
    EXPECT_EQ(manager.SaveLastFrequency(), 1);
    DWORD dwStored = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Frequency", &dwStored), S_OK);
    EXPECT_EQ(dwStored, 9730u);
}

}  // namespace
