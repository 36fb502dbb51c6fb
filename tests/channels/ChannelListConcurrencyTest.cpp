// The self-tune worker fills and sorts the list while the UI thread reads entries and the
// seek worker moves the current channel. Every entry a reader sees must be whole: its
// note always names its own frequency. Run under TSan as well.
#include "channels/ChannelListManager.h"
#include "tests/channels/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Ties a note to its frequency, so an entry mixed from two writes gives a note that does not
// match.
std::wstring noteOf(DWORD dwFrequency) { return L"station " + std::to_wstring(dwFrequency); }

TEST(ChannelListConcurrencyTest, ReadersNeverSeeAHalfWrittenEntry) {
    channeltest::resetSettings();
    CChannelListManager manager;
    std::atomic<bool> bDone{false};
    std::atomic<int> nTorn{0};
    std::atomic<long> nReads{0};

    std::thread scan([&] {
        // Thirty rounds at least, and on until the reader has been let in: on a busy
        // machine the reader thread may not have run once in thirty quick rounds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int round = 0; round < 30 || (nReads.load() < 1000 && std::chrono::steady_clock::now() < deadline);
             ++round) {
            for (DWORD f = 10800; f >= 8750; f -= 50) manager.AddChannel(FALSE, 0, f, noteOf(f).c_str());
            manager.SortChannelList(0);
            for (int i = manager.GetAllChannelCnt() - 1; i >= 0; i -= 2) {
                CHANNELINFO info{};
                if (manager.GetChannel(i, &info)) {
                    manager.UpdateChannel(i, TRUE, 1 + i % 6, info.dwFrequency, noteOf(info.dwFrequency).c_str());
                }
            }
            while (manager.GetAllChannelCnt() > 0) manager.DeleteChannel(0);
        }
        bDone = true;
    });
    std::thread ui([&] {
        while (!bDone) {
            const LONG nCount = manager.m_dwAllChannelCount;
            for (int i = 0; i < nCount; ++i) {
                CHANNELINFO info{};
                if (!manager.GetChannel(i, &info)) break;  // shrank meanwhile
                if (noteOf(info.dwFrequency) != info.szNote) ++nTorn;
                ++nReads;
            }
            WCHAR szNote[MAX_PATH];
            const DWORD f = manager.GetFrequenccy(3);
            if (manager.GetNote(3, szNote, MAX_PATH) && f && std::wstring(szNote).find(L"station ") != 0) ++nTorn;
        }
    });
    std::thread seek([&] {
        while (!bDone) {
            const int n = manager.FavoriteChannelUp();
            if (n) manager.SetCurrentChannel(n, 0);
            const CHANNELINFO current = manager.GetCurrentChannel();
            if (current.nPresetIndex != 0 && noteOf(current.dwFrequency) != current.szNote) ++nTorn;
            manager.SetCurrentChannel(-1, 9000 + static_cast<DWORD>(n));
        }
    });
    scan.join();
    ui.join();
    seek.join();
    EXPECT_EQ(nTorn.load(), 0);
    EXPECT_GT(nReads.load(), 0);
    EXPECT_EQ(manager.GetAllChannelCnt(), 0);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u);
}

}  // namespace
