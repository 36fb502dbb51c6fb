/*
 * Checks that sound handed to write() reaches tap subscribers, is held to real time when no device
 * is open, and arrives unbroken at a device that is. A numbered ramp serves as the sound in these
 * checks, so lost, repeated or reordered frames show up as a mismatch. The output is shared by the
 * whole process: the pacing test needs it closed, and the device test closes it again after use.
 * Sample data is interleaved stereo, so frame n starts at index 2 * n.
 */
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tessaro::audio {
namespace {

// A ramp that never repeats within the test, so its position in the output can be found.
std::vector<std::int16_t> pattern(std::size_t frames) {
    std::vector<std::int16_t> out(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        // Values start at 1 and the right channel is the negated left: frame 0 is (1, -1), frame
        // 299 is (300, -300). No sample is 0, so the ramp cannot be confused with silence, and
        // swapped channels would not match.
        out[2 * i] = static_cast<std::int16_t>(i % 30000 + 1);
        out[2 * i + 1] = static_cast<std::int16_t>(-static_cast<int>(i % 30000) - 1);
    }
    return out;
}

TEST(AudioTap, SubscribersSeeEveryFrameInOrderUntilTheyLeave) {
    std::vector<std::int16_t> first, second;
    const TapId a = subscribeTap([&](const std::int16_t* f, std::size_t n) { first.insert(first.end(), f, f + 2 * n); });
    const TapId b = subscribeTap([&](const std::int16_t* f, std::size_t n) { second.insert(second.end(), f, f + 2 * n); });
    EXPECT_TRUE(hasTapSubscribers());
    const auto sound = pattern(300);
    write(sound.data(), 100);
    unsubscribeTap(b);
    // The offset counts samples, not frames: 200 samples are the 100 frames already written. This
    // call adds frames 100 to 299, which completes the 300 frames for the first subscriber, while
    // the second stays at 200 samples.
    write(sound.data() + 200, 200);
    unsubscribeTap(a);
    write(sound.data(), 50);
    EXPECT_FALSE(hasTapSubscribers());
    EXPECT_EQ(first, sound);
    EXPECT_EQ(second, std::vector<std::int16_t>(sound.begin(), sound.begin() + 200));
}

// Without a device, write() keeps real time: no more than the buffer runs ahead.
TEST(AudioOutput, WithoutADeviceWritesArePacedByTheClock) {
    ASSERT_FALSE(outputOpen());
    const auto sound = pattern(kSampleRate / 2);  // 500 ms
    const auto start = std::chrono::steady_clock::now();
    // The length is not clamped, so the frame count has to be a multiple of 441 or the last write
    // would read past the vector.
    for (std::size_t at = 0; at < sound.size() / 2; at += 441) write(sound.data() + 2 * at, 441);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Writing may finish early by what the buffer holds, plus 30 ms of tolerance. There is no
    // upper bound, so a busy machine does not fail the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(500 - kBufferedMs - 30));
}

// SDL's disk driver writes what the device plays into a file.
TEST(AudioOutput, DevicePlaysWhatWasWrittenInOrder) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto file = std::filesystem::path(base ? base : "/tmp") / "audio-out.raw";
    std::filesystem::create_directories(file.parent_path());
    // Output left by an earlier run could otherwise satisfy the search below.
    std::filesystem::remove(file);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // SDL takes its driver and file name from the environment, so both variables must be set
    // before the output is opened.
    ASSERT_TRUE(openOutput());
    ASSERT_TRUE(outputOpen());
    const auto sound = pattern(kSampleRate / 4);
    for (std::size_t at = 0; at < sound.size() / 2; at += 512)
        write(sound.data() + 2 * at, std::min<std::size_t>(512, sound.size() / 2 - at));
    // Let the device drain the buffer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Silence keeps the device fed while the end of the ramp is still queued. The deadline ends
    // the loop if the device stops making progress.
    while (framesPlayed() < sound.size() / 2 && std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::int16_t> silence(512 * kChannels, 0);
        write(silence.data(), 512);
    }
    closeOutput();
    EXPECT_FALSE(outputOpen());

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> played;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) played.push_back(sample);
    // Silence before or after the ramp is accepted, but the ramp itself must appear whole: a gap
    // in the middle breaks the match.
    const auto found = std::search(played.begin(), played.end(), sound.begin(), sound.end());
    EXPECT_NE(found, played.end()) << "played " << played.size() / 2 << " frames";
}

}  // namespace
}  // namespace tessaro::audio
