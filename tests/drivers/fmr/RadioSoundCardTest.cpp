// Finding a radio node's sound card in sysfs, on trees laid out as the kernel lays them
// out: a USB radio's tuner and audio interfaces side by side, a card on the radio's own
// function, and radios with no sound card.
#include "drivers/fmr/RadioSoundCard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::fmr {
namespace {

namespace fs = std::filesystem;

struct SysfsCase {
    const char* name;
    const char* radioFunction;            // under devices/, where the radio node hangs
    std::vector<std::string> soundCards;  // sound/cardN folders under devices/
    int card;
};

TEST(RadioSoundCard, FindsTheCardBesideTheRadio) {
    const SysfsCase cases[] = {
        {"usb-sibling", "pci0000:00/usb1/1-1/1-1:1.2", {"pci0000:00/usb1/1-1/1-1:1.0/sound/card3"}, 3},
        {"same-function", "pci0000:00/0000:00:1f.3", {"pci0000:00/0000:00:1f.3/sound/card12"}, 12},
        // Another USB device's card, even one hanging below this one's hub port, is not its.
        {"other-device", "pci0000:00/usb1/1-1/1-1:1.2", {"pci0000:00/usb1/1-1/1-1.4/sound/card5"}, -1},
        {"no-card", "pci0000:00/usb1/1-1/1-1:1.2", {"pci0000:00/usb1/1-1/1-1:1.0/input/input4"}, -1},
    };
    for (const SysfsCase& c : cases) {
        const fs::path sys = fs::temp_directory_path() / ("tessaro-sysfs-" + std::string(c.name));
        fs::remove_all(sys);
        const fs::path node = sys / "devices" / c.radioFunction / "video4linux" / "radio0";
        fs::create_directories(node);
        fs::create_directory_symlink(fs::path("../.."), node / "device");
        for (const auto& card : c.soundCards) fs::create_directories(sys / "devices" / card);
        fs::create_directories(sys / "dev" / "char");
        fs::create_directory_symlink(node, sys / "dev" / "char" / "81:0");
        EXPECT_EQ(soundCardOfRadio(81, 0, sys), c.card) << c.name;
        EXPECT_EQ(soundCardOfRadio(81, 1, sys), -1) << c.name << ": a node sysfs does not know";
        fs::remove_all(sys);
    }
}

}  // namespace
}  // namespace tessaro::fmr
