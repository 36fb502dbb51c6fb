// Every input the fuzzer kept (corpus/) goes through the parser again with the fuzzer's
// checks, so a finding stays fixed.
#include "tests/diag/fuzz/CommandStringCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(CommandCorpus, EveryKeptInputHoldsTheParserRules) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARO_DIAG_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const auto broken = diagfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_FALSE(broken) << entry.path().filename() << ": " << *broken;
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
