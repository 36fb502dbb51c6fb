// Where the phone keeps everything: $TESSARO_DEVICE, else $XDG_STATE_HOME/tessaro/device,
// else ~/.local/state/tessaro/device. Every service finds its files here.
#pragma once

#include <filesystem>

namespace tessaro::device {

// The device folder (created, with its run/ folder, when missing).
std::filesystem::path folder();
// The same path, computed without touching the disk (cheap enough for every debug line).
std::filesystem::path folderPath();
// Whether folderPath() is `known`, asked without building a path in the common cases.
bool folderPathIs(const std::filesystem::path& known);
// Whether setFolder() overrides the environment now (a load, for every debug line).
bool folderOverridden();
// Overrides the folder for this process (tests, --device). Empty path: back to the
// environment rule.
void setFolder(const std::filesystem::path& path);

}  // namespace tessaro::device
