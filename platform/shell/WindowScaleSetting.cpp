/*
 * Keeps one scale as a "scale 1.50" line in a small text file. Writing goes to a temporary file
 * that is renamed over the real one, and reading passes the text through parseScale, so a damaged
 * or out-of-range value reads as none.
 */
#include "platform/shell/WindowScaleSetting.h"

#include "platform/base/DeviceFolder.h"
#include "platform/shell/WindowFit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tessaro::shell {
namespace {

std::filesystem::path settingFile() { return tessaro::device::folderPath() / "window.conf"; }

}  // namespace

std::optional<double> rememberedScale() {
    std::ifstream in(settingFile());
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("scale ", 0) != 0) continue;
        std::string why;
        // The first matching line decides, even when its value is refused.
        return parseScale(line.substr(6).c_str(), why);
    }
    return std::nullopt;
}

void rememberScale(double scale) {
    // Without this a NaN would pass through fmax and be saved as kMinScale.
    if (!std::isfinite(scale)) return;
    const auto path = settingFile();
    const auto temp = path.string() + ".new";
    char text[64];
    std::snprintf(text, sizeof text, "scale %.2f\n", std::fmin(std::fmax(scale, kMinScale), kMaxScale));
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return;
    // The data must reach the disk before the rename puts it in the old file's place.
    const bool written = std::fputs(text, f) >= 0 && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    if (std::fclose(f) != 0 || !written) {
        std::remove(temp.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::remove(temp.c_str());
}

}  // namespace tessaro::shell
