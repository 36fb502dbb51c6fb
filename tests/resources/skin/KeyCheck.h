// Where the transparent key RGB(255, 0, 255) lies in a decoded image, and whether it is
// used cleanly: every pixel touching a key pixel must be a colour of the art, not a blend
// of the art with magenta, and no key pixel may sit alone inside a shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin_test {

// Pixels 0xAARRGGBB, top row first, `width` pixels a row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

bool isKey(std::uint32_t argb);
// A colour pulled towards magenta: red and blue both well above green. The skin's own
// colours (greys, blues, white, the red of the recording dot) never are.
bool isMagentaBlend(std::uint32_t argb);

struct KeyReport {
    int keyPixels = 0;
    std::vector<std::string> faults;  // "fringe at x,y", "stray key at x,y"
};

KeyReport checkKey(const Pixels& image);

}  // namespace skin_test
