// The sound on its way to the encoder: the hand-off queue and the format conversion.
#include "platform/arecorder/SampleConverter.h"
#include "platform/arecorder/TapQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace tessaro::arecorder::testing {
namespace {

// Each frame is two samples, so the queue of 10 frames holds 20 values. The values count upwards
// without a break, which makes a lost or reordered sample show up as a wrong number.
TEST(TapQueue, KeepsOrderAcrossTheWrapAndDropsWholeBlocksThatDoNotFit) {
    TapQueue queue(10);
    std::vector<std::int16_t> block(6 * 2);
    std::vector<std::int16_t> out(10 * 2);
    std::int16_t next = 0;
    // The counter advances whether or not the push succeeds: the first block is 0 to 11, the
    // refused one 12 to 23, so the third begins at 24.
    const auto fill = [&](std::size_t frames) {
        block.resize(frames * 2);
        std::iota(block.begin(), block.end(), next);
        next = static_cast<std::int16_t>(next + frames * 2);
    };
    fill(6);
    EXPECT_TRUE(queue.push(block.data(), 6));
    fill(6);
    EXPECT_FALSE(queue.push(block.data(), 6));  // 6 + 6 > 10: dropped whole
    EXPECT_EQ(queue.droppedFrames(), 6u);
    ASSERT_EQ(queue.pop(out.data(), 4), 4u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], i);
    fill(7);  // wraps around the end of the ring
    // After 4 of 6 frames are popped, 2 remain, and 2 + 7 = 9 fits in 10.
    EXPECT_TRUE(queue.push(block.data(), 7));
    EXPECT_EQ(queue.queuedFrames(), 9u);
    ASSERT_EQ(queue.pop(out.data(), 10), 9u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 8 + i);                // the rest of the first block
    for (int i = 4; i < 18; ++i) EXPECT_EQ(out[i], 24 + (i - 4)) << i;  // the third block, in order
    EXPECT_EQ(queue.pop(out.data(), 10), 0u);
}

TEST(SampleConverter, EightBitsKeepsWhatEightBitsHoldAndMonoMixesTheChannels) {
    // Eight bits means rounding to a multiple of 256, halves upwards: 1000 / 256 is 3.9, giving 4
    // * 256 = 1024, while -128 goes up to 0. The top is clamped, since 32767 would round to 32768.
    const struct {
        std::int16_t in;
        std::int16_t eightBit;
    } cases[] = {{0, 0}, {127, 0}, {128, 256}, {-128, 0}, {-129, -256}, {32767, 127 * 256}, {-32768, -128 * 256},
                 {1000, 1024}};
    for (const auto& c : cases) {
        const std::int16_t stereo[2] = {c.in, c.in};
        std::int16_t out[2] = {};
        convertSamples(stereo, 1, CaptureFormat{44100, 2, 8}, out);
        EXPECT_EQ(out[0], c.eightBit) << c.in;
        EXPECT_EQ(out[1], c.eightBit) << c.in;
    }
    const std::int16_t stereo[4] = {1000, 3000, -32768, 32767};
    std::int16_t out[4] = {};
    convertSamples(stereo, 2, CaptureFormat{22050, 2, 16}, out);
    EXPECT_EQ(std::vector<std::int16_t>(out, out + 4), std::vector<std::int16_t>(stereo, stereo + 4));
    // Mono packs one sample per frame. The second pair averages -0.5 and must give 0, not -1.
    convertSamples(stereo, 2, CaptureFormat{22050, 1, 16}, out);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[1], 0);
}

}  // namespace
}  // namespace tessaro::arecorder::testing
