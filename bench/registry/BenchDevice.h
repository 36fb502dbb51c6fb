// The benchmarks work in a device folder of their own, never in the user's phone.
#pragma once

#include "platform/base/DeviceFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaro::bench {

inline std::filesystem::path useBenchDevice(const char* name) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const std::filesystem::path folder =
        std::filesystem::path(base && *base ? base : std::filesystem::temp_directory_path().string()) /
        (std::string("bench-") + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tessaro::device::setFolder(folder);
    ::setenv("TESSARO_DEVICE", folder.c_str(), 1);  // for the processes it starts
    return folder;
}

}  // namespace tessaro::bench
