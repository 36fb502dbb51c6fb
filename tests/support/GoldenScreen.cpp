/*
 * Compares a fresh screenshot of the phone with a stored PNG and fails the running test when too
 * many blocks differ. expectGoldenScreen has the phone program save the picture in the device
 * folder, then either copies it over the golden or decodes both files and hands them to
 * differingBlocks. The sizes are checked before that call, because both images are indexed with
 * the width and height of the first.
 */
#include "tests/support/GoldenScreen.h"

#include "platform/gdi/ImageCodec.h"
#include "tests/support/PhoneSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {
namespace {

// A file that cannot be opened gives an empty vector here, not an error.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Blocks whose average of some colour channel moved by more than 24 levels.
int differingBlocks(const tessaro::gdi::DecodedImage& a, const tessaro::gdi::DecodedImage& b, int& blocks) {
    int differ = 0;
    blocks = 0;
    const int w = a.width, h = a.height;
    // Rows and columns beyond the last full block are not compared: a width of 318 gives 79 blocks
    // and leaves out 2 pixels.
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4) {
            ++blocks;
            // Goes through the three lowest bytes of a pixel; the top byte is ignored.
            for (int shift = 0; shift < 24; shift += 8) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        const std::size_t i = static_cast<std::size_t>(y) * w + x;
                        sa += static_cast<int>((a.pixels[i] >> shift) & 0xFF);
                        sb += static_cast<int>((b.pixels[i] >> shift) & 0xFF);
                    }
                // The sums cover 16 pixels and the division drops the fraction, so a difference of
                // 399 still passes (24) and 400 counts (25).
                if (std::abs(sa - sb) / 16 > 24) {
                    ++differ;
                    // A block counts once, however many of its channels moved.
                    break;
                }
            }
        }
    return differ;
}

}  // namespace

void expectGoldenScreen(const std::string& folder, const std::string& name) {
    const char* src = std::getenv("TESSARO_SOURCE");
    const std::string dir = std::string(src ? src : ".") + "/tests/golden/" + folder;
    const std::string shot = deviceFolder() + "/" + name + ".png";
    Run r = phone({"screenshot", shot});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string golden = dir + "/" + name + ".png";
    const char* update = std::getenv("TESSARO_UPDATE_GOLDENS");
    // In update mode the picture becomes the golden and nothing is compared.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    auto want = tessaro::gdi::decodePng(readFile(golden));
    ASSERT_TRUE(want.ok) << "no golden " << golden << " (run scripts/update-goldens)";
    auto got = tessaro::gdi::decodePng(readFile(shot));
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_EQ(got.image.width, want.image.width) << name;
    ASSERT_EQ(got.image.height, want.image.height) << name;
    int blocks = 0;
    const int differ = differingBlocks(got.image, want.image, blocks);
    // One block in a hundred may differ, rounded down: a 240 by 320 screen has 4800 blocks and
    // allows 48.
    EXPECT_LE(differ, blocks / 100) << name << " differs from its golden in " << differ << " of " << blocks
                                    << " blocks; see " << shot;
}

}  // namespace e2e
