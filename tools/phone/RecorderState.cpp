// `state` shows the recorder: what the radio publishes about it and the recordings that
// programs of the phone hold open for writing right now, with their size.
#include "platform/base/DeviceFolder.h"
#include "platform/registry/Registry.h"
#include "platform/window/PeerChannel.h"
#include "tools/phone/Command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessaro::phone {
namespace {

void printDword(const wchar_t* name) {
    DWORD value = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", name, &value)))
        std::printf("  %ls = %u\n", name, value);
    else
        std::printf("  %ls = (not set)\n", name);
}

// "\My Documents\FM Radio\RADIO-0000.mp3" for a host file under the device's fs/.
std::string devicePathOf(const std::filesystem::path& host, const std::filesystem::path& fs) {
    std::string path = "\\" + host.lexically_relative(fs).string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The MP3 files of the device that a running program of the phone has open.
int printOpenRecordings() {
    std::error_code ec;
    const auto fs = std::filesystem::weakly_canonical(device::folder() / "fs", ec);
    int shown = 0;
    for (DWORD pid : window::runningPrograms()) {
        const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
        for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code linkError;
            const auto target = std::filesystem::read_symlink(it->path(), linkError);
            if (linkError || target.extension() != ".mp3") continue;
            const auto relative = target.lexically_relative(fs);
            if (relative.empty() || *relative.begin() == "..") continue;
            const auto size = std::filesystem::file_size(target, linkError);
            std::printf("  writing \"%s\" (%llu bytes, process %u)\n", devicePathOf(target, fs).c_str(),
                        linkError ? 0ull : static_cast<unsigned long long>(size), pid);
            ++shown;
        }
    }
    return shown;
}

StateSection recorderSection("recorder", [] {
    printDword(L"Recording");
    printDword(L"RecordingCount");
    if (printOpenRecordings() == 0) std::printf("  no recording is being written\n");
});

}  // namespace
}  // namespace tessaro::phone
