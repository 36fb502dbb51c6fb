// The sound card a radio device node belongs to. A USB radio is one USB device with two
// sides: the tuner (the V4L2 node) and a USB audio interface the kernel makes a sound
// card of; sysfs shows both under the same USB device. A radio on a PCI card may carry
// its sound card on the same function.
#pragma once

#include <filesystem>

namespace tessaro::fmr {

// The ALSA card number beside the character device `major`:`minor`, or -1 when it has
// none. `sysfs` is where sysfs is mounted (tests give a tree of their own).
int soundCardOfRadio(unsigned major, unsigned minor, const std::filesystem::path& sysfs = "/sys");

}  // namespace tessaro::fmr
