// Replays the air fuzzer's kept inputs through its own checks: each is accepted with the
// air's rules kept and reads back unchanged from its rendering, or is refused naming a
// real line.
#include "tests/drivers/fmr/AirOracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessaro::fmr {
namespace {

TEST(AirCorpusTest, EveryKeptInputParsesOrIsRefusedAsItMust) {
    const char* source = std::getenv("TESSARO_SOURCE");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path corpus = std::filesystem::path(source) / "tests/drivers/fmr/air-corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus));

    int inputs = 0, accepted = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        ++inputs;
        EXPECT_EQ(airtest::checkAir(text), "") << file.path();
        accepted += std::holds_alternative<Air>(parseAir(text)) ? 1 : 0;
    }
    // Both ways through the parser are replayed.
    EXPECT_GT(inputs, accepted);
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace tessaro::fmr
