// The first-entry-pivot quicksort of the channel list, on plain keys: every input order
// sorts, and the orders that are the pivot's worst case (sorted, sorted with a straggler
// appended, reversed) stay within O(n log n) comparisons instead of going quadratic.
#include "channels/ChannelSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(ChannelSortTest, SortsEveryShapeWithinNLogNComparisons) {
    constexpr std::size_t kCount = 50000;
    std::vector<std::uint32_t> sorted(kCount);
    std::iota(sorted.begin(), sorted.end(), 1u);

    std::vector<std::vector<std::uint32_t>> inputs;
    inputs.push_back(sorted);
    inputs.push_back(sorted);
    inputs.back().push_back(0);  // a stored preset appended to a sorted list
    inputs.push_back(std::vector<std::uint32_t>(sorted.rbegin(), sorted.rend()));
    inputs.push_back(sorted);
    std::shuffle(inputs.back().begin(), inputs.back().end(), std::mt19937(5));
    inputs.push_back({0xFFFFFFFFu, 0, 0x80000000u, 1, 0x7FFFFFFFu});  // unsigned order
    inputs.push_back({});
    inputs.push_back({42});

    for (std::vector<std::uint32_t>& input : inputs) {
        std::vector<std::uint32_t> expected = input;
        std::sort(expected.begin(), expected.end());
        std::size_t nComparisons = 0;
        tessaro::channels::quickSortFirstPivot(input.begin(), input.end(), [&nComparisons](std::uint32_t key) {
            ++nComparisons;
            return key;
        });
        EXPECT_EQ(input, expected);
        const double n = static_cast<double>(std::max<std::size_t>(input.size(), 2));
        EXPECT_LT(static_cast<double>(nComparisons), 16 * n * std::log2(n)) << input.size() << " keys";
    }
}

}  // namespace
