// RDS blocks and groups from a bit stream made by the test broadcast's own encoder:
// synchronisation from any bit position, burst correction, a clean name at first sight and
// anything corrected only once it has been received twice alike.
#include "drivers/fmr/RdsBlockSync.h"
#include "drivers/fmr/RdsDecoder.h"
#include "platform/kernel/Text.h"
#include "tests/support/FmBroadcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tessaro::fmr {
namespace {

tessaro::testing::BroadcastStation cityFm() {
    tessaro::testing::BroadcastStation s;
    s.pi = 0x2F01;
    s.pty = 10;
    s.ps = "CITY FM";
    s.radiotext = "News at the top of every hour";
    return s;
}

std::vector<bool> stream(const tessaro::testing::BroadcastStation& s, int cycles) {
    std::vector<bool> bits;
    const auto groups = tessaro::testing::rdsGroupCycle(s);
    for (int c = 0; c < cycles; ++c)
        for (const auto& g : groups) bits.insert(bits.end(), g.begin(), g.end());
    return bits;
}

struct Decoded {
    RdsDecoder decoder;
    std::vector<RdsBlock> blocks;
    RdsBlockSync sync{[this](const RdsBlock& b) {
        blocks.push_back(b);
        decoder.push(b);
    }};
    void feed(const std::vector<bool>& bits, std::size_t from = 0) {
        for (std::size_t i = from; i < bits.size(); ++i) sync.push(bits[i] ? 1 : 0);
    }
};

TEST(RdsTest, SynchronisesFromAnyBitAndDecodesTheStation) {
    for (const bool versionB : {false, true}) {
        auto s = cityFm();
        s.versionB = versionB;
        if (versionB) s.radiotext = "Late show";
        const auto bits = stream(s, 3);
        for (const std::size_t from : {0u, 7u, 53u}) {
            Decoded d;
            d.feed(bits, from);
            EXPECT_TRUE(d.sync.synchronised());
            EXPECT_EQ(d.sync.droppedBlocks(), 0u);
            EXPECT_EQ(d.decoder.pi(), s.pi);
            EXPECT_EQ(d.decoder.pty(), 10);
            EXPECT_EQ(text::toUtf8(d.decoder.ps()), "CITY FM") << versionB << " " << from;
            EXPECT_EQ(text::toUtf8(d.decoder.radiotext()), s.radiotext) << versionB << " " << from;
        }
    }
}

TEST(RdsTest, ShortBurstsAreCorrectedLongerOnesDropped) {
    const auto clean = stream(cityFm(), 2);
    // Damage one block well after synchronisation: block 20, at bits of its own.
    const std::size_t block = 20 * 26;
    struct Case {
        std::vector<std::size_t> flips;
        bool corrected;
    };
    for (const Case& c : {Case{{3}, true}, Case{{10, 11}, true}, Case{{25}, true}, Case{{4, 6}, false},
                          Case{{0, 12, 24}, false}}) {
        auto bits = clean;
        for (std::size_t f : c.flips) bits[block + f] = !bits[block + f];
        Decoded d;
        d.feed(bits);
        const bool anyCorrected =
            std::any_of(d.blocks.begin(), d.blocks.end(), [](const RdsBlock& b) { return b.corrected; });
        EXPECT_EQ(anyCorrected, c.corrected) << c.flips.size() << " flips from " << c.flips[0];
        EXPECT_EQ(d.sync.droppedBlocks(), c.corrected ? 0u : 1u) << c.flips[0];
        // What was taken is what was sent.
        EXPECT_EQ(text::toUtf8(d.decoder.ps()), "CITY FM");
    }
}

// Bits lost or gained (a stall of the bit clock, the seam of a looped recording) put every
// block after them out of step: synchronisation is found again and nothing wrong shows.
TEST(RdsTest, SlippedBitStreamNeverShowsWrongValues) {
    const auto s = cityFm();
    auto bits = stream(s, 12);
    bits.erase(bits.begin() + 1500);
    bits.erase(bits.begin() + 4000, bits.begin() + 4003);
    bits.insert(bits.begin() + 7000, {true, false, true, true, false});
    bits.erase(bits.begin() + 9000, bits.begin() + 9011);
    RdsDecoder decoder;
    std::set<std::string> wrong;
    RdsBlockSync sync([&](const RdsBlock& b) {
        decoder.push(b);
        if (decoder.pi() && *decoder.pi() != s.pi) wrong.insert("PI " + std::to_string(*decoder.pi()));
        if (decoder.pty() != -1 && decoder.pty() != 10) wrong.insert("PTY " + std::to_string(decoder.pty()));
        const std::string ps = text::toUtf8(decoder.ps()), rt = text::toUtf8(decoder.radiotext());
        if (!ps.empty() && ps != "CITY FM") wrong.insert("PS " + ps);
        if (!rt.empty() && rt != s.radiotext) wrong.insert("RT " + rt);
    });
    for (bool bit : bits) sync.push(bit ? 1 : 0);
    EXPECT_TRUE(wrong.empty()) << *wrong.begin();
    EXPECT_GT(sync.droppedBlocks(), 0u);
    EXPECT_TRUE(sync.synchronised());
    EXPECT_EQ(text::toUtf8(decoder.ps()), "CITY FM");
    EXPECT_EQ(text::toUtf8(decoder.radiotext()), s.radiotext);
}

// A piece of the name whose blocks came through clean is taken at first sight; one from a
// corrected block waits for a second alike, so a wrong correction never shows; radiotext
// always waits for its second.
TEST(RdsTest, CleanNameShowsAtFirstSightCorrectedPiecesWaitForASecond) {
    const auto s = cityFm();
    const std::size_t group = 104, block = 26;
    auto once = stream(s, 1);
    once.resize(8 * group);  // each piece of the name once, half of the text once
    {
        Decoded d;
        d.feed(once);
        EXPECT_EQ(text::toUtf8(d.decoder.ps()), "CITY FM");
        EXPECT_TRUE(d.decoder.radiotext().empty());
        d.feed(stream(s, 2));
        EXPECT_EQ(text::toUtf8(d.decoder.radiotext()), s.radiotext);
    }
    // The D block of the name's second piece (group 2): three flipped bits that the burst
    // correction takes for a two-bit burst elsewhere, so the block is "corrected" wrongly.
    const std::size_t at = 2 * group + 3 * block;
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < block; ++i) word = (word << 1) | (once[at + i] ? 1u : 0u);
    std::uint32_t wrongPattern = 0;
    for (unsigned a = 0; a < 26 && !wrongPattern; ++a)
        for (unsigned b = a + 1; b < 26 && !wrongPattern; ++b)
            for (unsigned c = b + 1; c < 26 && !wrongPattern; ++c) {
                const std::uint32_t three = (1u << a) | (1u << b) | (1u << c);
                for (unsigned start = 0; start + 1 < 26; ++start) {
                    const std::uint32_t burst = 3u << start;  // two adjacent bits
                    if ((three & 0x3FFu) == 0 || (three ^ burst) == 0) continue;
                    // Data bits must differ after the "correction" for the name to be wrong.
                    if (RdsBlockSync::syndrome(three) == RdsBlockSync::syndrome(burst) && ((three ^ burst) >> 10) != 0) {
                        wrongPattern = three;
                        break;
                    }
                }
            }
    ASSERT_NE(wrongPattern, 0u);
    auto damaged = once;
    for (std::size_t i = 0; i < block; ++i)
        if (wrongPattern & (1u << (block - 1 - i))) damaged[at + i] = !damaged[at + i];
    Decoded d;
    d.feed(damaged);
    ASSERT_TRUE(std::any_of(d.blocks.begin(), d.blocks.end(), [](const RdsBlock& b) { return b.corrected; }));
    EXPECT_TRUE(d.decoder.ps().empty()) << text::toUtf8(d.decoder.ps());
    d.feed(stream(s, 1));  // the second piece again, clean
    EXPECT_EQ(text::toUtf8(d.decoder.ps()), "CITY FM");
}

}  // namespace
}  // namespace tessaro::fmr
