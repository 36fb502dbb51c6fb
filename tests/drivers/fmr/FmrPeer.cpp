// A second process of the phone for the tuner tests: sends the commands of its arguments
// ("POWER_ON 1", "TUNE 9500", "SEEK 1", ...) to "FMR1:" in order and prints each answer
// on a line of its own ("ready" first, once the device is open).
#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Receiver.h"
#include "platform/devices/Devices.h"
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    tessaro::fmr::setSoundOutputEnabled(false);
    HANDLE device = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        std::printf("open failed %u\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto code = tessaro::fmr::codeFromName(argv[i]);
        if (!code) return 2;
        const auto argument = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 0));
        DWORD answer = 0xFFFFFFFFu;
        DeviceIoControl(device, *code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(argument)), 0, nullptr, 0,
                        &answer, nullptr);
        std::printf("%s %u\n", argv[i], static_cast<unsigned>(answer));
        std::fflush(stdout);
    }
    CloseHandle(device);
    return 0;
}
