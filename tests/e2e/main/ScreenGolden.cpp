/*
 * Takes screenshots through the phone's console and compares them with stored PNGs, counting
 * differing pixels and boxing them in. matchGolden ties the steps together: it takes the shot,
 * replaces the golden first if updating is switched on, then compares the two files. Both images
 * are read back from disk, so a golden just written goes through the same decoding as an old one.
 */
#include "ScreenGolden.h"

#include "tests/support/PhoneSession.h"
#include "platform/gdi/ImageCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {
namespace {

// Rows to add to client coordinates to get screen rows: the portrait mask runs from 72 + 26 = 98
// to 142 + 26 = 168.
constexpr int kTopBar = 26;

std::vector<std::uint8_t> readFile(const std::string& path) {
    // A file that cannot be opened yields an empty vector here, not an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool updating() {
    const char* v = std::getenv("TESSARO_UPDATE_GOLDENS");
    // Just the exact value 1 switches updating on; "true" or "yes" leaves the goldens untouched.
    return v && std::string(v) == "1";
}

}  // namespace

std::string goldenPath(const std::string& name, const std::string& folder) {
    const char* src = std::getenv("TESSARO_SOURCE");
    return std::string(src ? src : ".") + "/tests/golden/" + folder + "/" + name + ".png";
}

std::string screenshot(const std::string& name) {
    std::string path = deviceFolder() + "/" + name + ".png";
    phone({"screenshot", path});
    return path;
}

ScreenDifference compareScreens(const std::string& pathA, const std::string& pathB) {
    ScreenDifference d;
    auto ra = tessaro::gdi::decodePng(readFile(pathA));
    auto rb = tessaro::gdi::decodePng(readFile(pathB));
    // An early return leaves pixels at 0 with ok false, so a caller must check ok before taking 0
    // as a match.
    if (!ra.ok || !rb.ok) return d;
    const auto& a = ra.image;
    const auto& b = rb.image;
    if (a.width != b.width || a.height != b.height) return d;
    d.ok = true;
    // The animation in client coordinates: portrait (20, 72, 220, 142), landscape
    // (9, 67, 209, 137); the screen has the top bar above the client area.
    const bool landscape = a.width > a.height;
    const int ml = landscape ? 9 : 20, mt = (landscape ? 67 : 72) + kTopBar;
    const int mr = landscape ? 209 : 220, mb = (landscape ? 137 : 142) + kTopBar;
    // Left and top start at the far edges so that the first differing pixel pulls them in. Without
    // a difference the box stays inverted, with left at the width and right at 0.
    d.left = a.width;
    d.top = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x >= ml && x < mr && y >= mt && y < mb) continue;
            const std::size_t i = static_cast<std::size_t>(y) * a.width + x;
            // Compares the low 24 bits; the top byte of a pixel does not count.
            if ((a.pixels[i] & 0xFFFFFF) == (b.pixels[i] & 0xFFFFFF)) continue;
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            // Right and bottom are exclusive: a single difference at (5, 7) gives the box 5, 7, 6,
            // 8.
            d.right = std::max(d.right, x + 1);
            d.bottom = std::max(d.bottom, y + 1);
        }
    return d;
}

ScreenDifference matchGolden(const std::string& name, const std::string& folder) {
    const std::string shot = screenshot(name);
    const std::string golden = goldenPath(name, folder);
    if (updating()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    }
    return compareScreens(shot, golden);
}

}  // namespace e2e
