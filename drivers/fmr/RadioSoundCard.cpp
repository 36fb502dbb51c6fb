/*
 * Finds a sound card by walking sysfs from a character device number to the device behind it. The
 * device's own sound folder is tried first, then those of the other interfaces under the same
 * parent, and the first card found wins. A failed lookup gives -1.
 */
#include "drivers/fmr/RadioSoundCard.h"

#include <charconv>
#include <string>
#include <system_error>

namespace tessaro::fmr {
namespace {

namespace fs = std::filesystem;

// The card of `function/sound/cardN`, or -1.
int cardIn(const fs::path& function) {
    std::error_code ec;
    for (fs::directory_iterator it(function / "sound", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("card", 0) != 0 || name.size() == 4) continue;
        int card = -1;
        // The whole rest of the name must be a number: card1 gives 1, while card1x is skipped.
        const auto [rest, error] = std::from_chars(name.data() + 4, name.data() + name.size(), card);
        if (error == std::errc() && rest == name.data() + name.size()) return card;
    }
    return -1;
}

}  // namespace

int soundCardOfRadio(unsigned major, unsigned minor, const fs::path& sysfs) {
    std::error_code ec;
    const fs::path node = sysfs / "dev" / "char" / (std::to_string(major) + ":" + std::to_string(minor));
    // Links are resolved here so that parent_path() below is the real parent device.
    const fs::path function = fs::canonical(node / "device", ec);
    if (ec) return -1;
    if (const int card = cardIn(function); card >= 0) return card;
    // A USB interface (1-1:1.2): the sound card is on a sibling interface of its device.
    const std::string interface = function.filename().string();
    const std::size_t colon = interface.find(':');
    if (colon == std::string::npos) return -1;
    // The colon stays in the prefix: 1-1: matches 1-1:1.0 but not 1-10:1.0.
    const std::string device = interface.substr(0, colon + 1);
    for (fs::directory_iterator it(function.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == interface || name.rfind(device, 0) != 0) continue;
        if (const int card = cardIn(it->path()); card >= 0) return card;
    }
    return -1;
}

}  // namespace tessaro::fmr
