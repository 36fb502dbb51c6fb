// Replays the fuzzer's kept inputs: each loads without harm, leaves a list that keeps the
// manager's rules, and what was loaded saves and loads back unchanged.
#include "channels/ChannelListDocument.h"
#include "channels/ChannelNote.h"
#include "tests/channels/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

TEST(ChannelCorpusTest, EveryKeptInputLoadsSafelyAndRoundTrips) {
    // The kept inputs live in the source tree, so the environment has to name it. A null here
    // would be undefined behaviour in the path built below, hence ASSERT and not EXPECT.
    const char* source = std::getenv("TESSARO_SOURCE");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path corpus = std::filesystem::path(source) / "tests/channels/corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus));

    int nInputs = 0, nParsed = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        ++nInputs;

        CChannelListManager manager;
        // An input the reader refuses is no failure: it adds to nInputs alone and has no list to
        // check.
        if (!tessaro::channels::readChannelListDocument(manager, input.data(), input.size())) continue;
        ++nParsed;
        const std::vector<channeltest::Entry> loaded = channeltest::entriesOf(manager);
        std::set<DWORD> frequencies;
        DWORD dwPresets = 0;
        for (const auto& entry : loaded) {
            // insert().second is false for a value already in the set, so two entries on one
            // frequency fail here.
            EXPECT_TRUE(frequencies.insert(entry.dwFrequency).second) << file.path();
            // Fitting a stored note a second time must not shorten it, which shows that it was
            // already cut on the way in.
            EXPECT_EQ(tessaro::channels::fitNote(entry.note).size(), entry.note.size()) << file.path();
            dwPresets += entry.bPreset ? 1 : 0;
        }
        EXPECT_EQ(manager.GetAllChannelCnt(), static_cast<LONG>(loaded.size())) << file.path();
        EXPECT_EQ(manager.m_dwPresetChannelCount.load(), dwPresets) << file.path();

        const std::string saved = tessaro::channels::writeChannelListDocument(manager);
        // A second, empty manager, so nothing left from the first load can hide an entry the save
        // lost.
        CChannelListManager again;
        ASSERT_TRUE(tessaro::channels::readChannelListDocument(again, saved.data(), saved.size())) << file.path();
        EXPECT_EQ(channeltest::entriesOf(again), loaded) << file.path();
    }
    // These two keep an empty folder, or a reader that refuses everything, from passing.
    EXPECT_GT(nInputs, 0);
    EXPECT_GT(nParsed, 0);
}

}  // namespace
