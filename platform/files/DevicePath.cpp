// Device paths to host paths. A device path is absolute ("\Windows\Tessaro_USA1.xml");
// both "\" and "/" separate components. "." components are dropped; "..", drive letters,
// NUL characters and relative paths are refused, so no path can leave fs/.
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/kernel/Text.h"

#include <system_error>

namespace tessaro::files {

std::filesystem::path fsRoot() {
    // Only the fs/ tree is needed here; the device folder itself comes with it.
    auto root = device::folderPath() / "fs";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    return root;
}

std::optional<std::filesystem::path> toHostPath(std::wstring_view devicePath) {
    if (devicePath.empty() || (devicePath[0] != L'\\' && devicePath[0] != L'/')) return std::nullopt;
    if (devicePath.size() >= MAX_PATH * 4) return std::nullopt;
    std::filesystem::path host = fsRoot();
    std::size_t pos = 0;
    while (pos < devicePath.size()) {
        std::size_t next = devicePath.find_first_of(L"\\/", pos);
        if (next == std::wstring_view::npos) next = devicePath.size();
        const std::wstring_view part = devicePath.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") return std::nullopt;
        for (wchar_t c : part)
            if (c == L'\0' || c == L':') return std::nullopt;
        host /= text::toUtf8(part);
    }
    return host;
}

}  // namespace tessaro::files
