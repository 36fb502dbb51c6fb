// main() of every program of the phone: it starts WinMain as the phone's loader would.
#include "platform/base/DeviceFolder.h"
#include "platform/desktop/MediaBridgeStart.h"
#include "platform/phone/NewPhone.h"
#include "platform/entry/CommandLine.h"
#include "platform/entry/EndSignals.h"
#include "platform/entry/WinMain.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowTypes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

bool asksForHelp(int argc, char** argv) {
    return argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
}

// Prints the program's help text.
void printHelp(const char* program) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(ENTRY_HELP_RESOURCE), RT_RCDATA);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    if (data) {
        std::fwrite(LockResource(data), 1, SizeofResource(module, res), stdout);
    } else {
        std::printf("usage: %s\n", program);
    }
}

// The first program of a new device folder sets the phone up, before the program's own
// objects are built (they read the phone's settings as they are constructed). glibc hands
// constructors the program's arguments: a program asked for help answers here and ends
// before any of its objects touches the phone.
__attribute__((constructor(101))) void setUpPhone(int argc, char** argv, char**) {
    if (asksForHelp(argc, argv)) {
        printHelp(argv[0]);
        std::fflush(stdout);
        ::_exit(0);
    }
    // A phone whose folder cannot be written is no phone to run on (a read-only file
    // system, a folder of another user): say so and end before anything is half-written.
    const std::filesystem::path folder = tessaro::device::folderPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string setupError;
    if (::access(folder.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "%s: the phone's device folder %s cannot be written (%s)\n", argv[0], folder.c_str(),
                     std::strerror(errno));
        ::_exit(1);
    }
    if (!tessaro::device::ensureNewPhone(&setupError)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], setupError.c_str());
        ::_exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    tessaro::entry::installEndSignals();
#ifdef TESSARO_MEDIA_PLAYER
    // A program built as the session's media player (tessaro_media_player in CMake).
    tessaro::desktop::startMediaBridge();
#endif
    std::wstring line = tessaro::entry::commandLine(argc, argv);
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    int result = WinMain(GetModuleHandleW(nullptr), nullptr, buffer.data(), SW_SHOW);
    ExitProcess(static_cast<UINT>(result));
}
