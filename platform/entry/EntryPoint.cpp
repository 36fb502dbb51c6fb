// main() of every program of the phone: it starts WinMain as the phone's loader would.
#include "platform/device/NewPhone.h"
#include "platform/entry/CommandLine.h"
#include "platform/entry/EndSignals.h"
#include "platform/entry/WinMain.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowTypes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first program of a new device folder sets the phone up, before the program's own
// objects are built (they read the phone's settings as they are constructed).
__attribute__((constructor(101))) void setUpPhone() {
    std::string setupError;
    if (!tessaro::device::ensureNewPhone(&setupError)) std::fprintf(stderr, "%s\n", setupError.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    tessaro::entry::installEndSignals();
    std::wstring line = tessaro::entry::commandLine(argc, argv);
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    int result = WinMain(GetModuleHandleW(nullptr), nullptr, buffer.data(), SW_SHOW);
    ExitProcess(static_cast<UINT>(result));
}
