// Whole-file reads and replacements on the host side of a device path. A replacement goes
// through a temporary file in the same folder that is flushed to the disk and then renamed
// over the old file, so a crash at any moment leaves either the old file or the new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::channels {

enum class ReadStatus { Ok, Missing, NotAFile, TooLarge, Failed };

// Reads a regular file of at most cbLimit bytes into *pBytes.
ReadStatus readWholeFile(const std::filesystem::path& path, std::size_t cbLimit, std::string* pBytes);

// Replaces (or creates) path with bytes. False, with the old file untouched and no
// temporary file left behind, when any step fails (missing folder, full disk, ...).
bool replaceFile(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that saves of path killed midway left beside it (a save
// that is still writing holds its file locked and keeps it). Answers how many it removed.
int removeStaleTemporaries(const std::filesystem::path& path);

}  // namespace tessaro::channels
