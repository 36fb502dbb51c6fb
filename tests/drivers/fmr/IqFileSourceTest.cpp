// IQ recordings as a source: each sample format reads back what was written, the
// recording plays on from its start at the end, and unusable files are refused.
#include "drivers/fmr/IqFileSource.h"
#include "tests/support/FmBroadcast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace tessaro::fmr {
namespace {

// Puts every test file in one folder, under TESSARO_DEVICE when that is set and under /tmp
// otherwise. An empty name yields the folder itself, which the refusal test uses as a path that is
// not a regular file.
std::filesystem::path scratch(const std::string& name) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / "iq-files";
    std::filesystem::create_directories(folder);
    return folder / name;
}

TEST(IqFileSourceTest, EachFormatReadsBackAndLoops) {
    std::vector<std::complex<float>> written;
    for (int i = 0; i < 100; ++i)
        written.emplace_back(0.9f * std::sin(0.1f * static_cast<float>(i)), -0.5f + 0.01f * static_cast<float>(i));
    struct Case {
        const char* format;
        IqFormat parsed;
        float tolerance;  // a step or two of the format
    };
    // The 255 steps of cu8 span -1 to 1, so one step is 1/127.5. Floats are stored as they are, so
    // cf32 must match with no tolerance.
    for (const Case& c : {Case{"cu8", IqFormat::Cu8, 1.0f / 127.5f}, Case{"cs16", IqFormat::Cs16, 2.0f / 32767.0f},
                          Case{"cf32", IqFormat::Cf32, 0.0f}}) {
        const auto file = scratch(std::string("tone.") + c.format);
        tessaro::testing::writeIqFile(file, written, c.format);
        std::string error;
        auto source = IqFileSource::open(file, c.parsed, 1024000, 98000000, false, &error);
        ASSERT_TRUE(source) << error;
        std::vector<std::complex<float>> read(250);  // two and a half times round
        ASSERT_TRUE(source->read(read.data(), read.size())) << source->error();
        for (std::size_t i = 0; i < read.size(); ++i) {
            // Samples 100 and 200 must equal sample 0 again; one lost or repeated at the seam
            // would shift all that follow.
            const auto want = written[i % written.size()];
            EXPECT_NEAR(read[i].real(), want.real(), c.tolerance) << c.format << " " << i;
            EXPECT_NEAR(read[i].imag(), want.imag(), c.tolerance) << c.format << " " << i;
        }
    }
}

TEST(IqFileSourceTest, NonFiniteSamplesAreSilenceAndUnusableFilesAreRefused) {
    const auto file = scratch("bad.cf32");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Three I/Q pairs: (0.25, nan), (inf, 0.5) and (0.125, -0.125). One bad half silences the
    // whole sample, so the valid 0.25 and 0.5 must not come through.
    const float raw[] = {0.25f, nan, inf, 0.5f, 0.125f, -0.125f};
    // The temporary stream closes at the end of this statement, so the data is in the file before
    // open() reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(raw), sizeof raw);
    std::string error;
    auto source = IqFileSource::open(file, IqFormat::Cf32, 1024000, 98000000, false, &error);
    ASSERT_TRUE(source) << error;
    std::complex<float> read[3];
    ASSERT_TRUE(source->read(read, 3));
    EXPECT_EQ(read[0], std::complex<float>());
    EXPECT_EQ(read[1], std::complex<float>());
    EXPECT_EQ(read[2], std::complex<float>(0.125f, -0.125f));

    std::ofstream(scratch("empty.cu8"));
    EXPECT_FALSE(IqFileSource::open(scratch("empty.cu8"), IqFormat::Cu8, 1024000, 98000000, false, &error));
    EXPECT_NE(error.find("no IQ samples"), std::string::npos) << error;
    EXPECT_FALSE(IqFileSource::open(scratch(""), IqFormat::Cu8, 1024000, 98000000, false, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(IqFileSource::open(scratch("missing.cu8"), IqFormat::Cu8, 1024000, 98000000, false, &error));
}

}  // namespace
}  // namespace tessaro::fmr
