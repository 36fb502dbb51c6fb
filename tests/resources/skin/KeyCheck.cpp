/*
 * Walks a decoded image in row order, counts its key pixels and lists two kinds of fault. A key
 * pixel is stray when none of its eight neighbours is key; an art pixel is a fringe when it
 * touches the key and is tinted magenta.
 */
#include "tests/resources/skin/KeyCheck.h"

namespace skin_test {

bool isKey(std::uint32_t argb) { return (argb & 0xFFFFFFu) == 0xFF00FFu; }

bool isMagentaBlend(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    const int low = r < b ? r : b;
    // Half grey 0x80 and half key gives r 191, g 64, b 191, and 191 - 64 = 127 passes 48. Plain
    // grey gives 0.
    return !isKey(argb) && low - g > 48;
}

KeyReport checkKey(const Pixels& image) {
    KeyReport report;
    auto where = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            int keyNeighbours = 0, neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
                    ++neighbours;
                    if (isKey(image.at(nx, ny))) ++keyNeighbours;
                }
            }
            if (isKey(p)) {
                ++report.keyPixels;
                // Only a pixel with all eight neighbours can be stray, so a lone key pixel on the
                // image's border is merely counted.
                if (neighbours == 8 && keyNeighbours == 0) report.faults.push_back("stray key at " + where(x, y));
            } else if (keyNeighbours > 0 && isMagentaBlend(p)) {
                report.faults.push_back("fringe at " + where(x, y));
            }
        }
    }
    return report;
}

}  // namespace skin_test
