// A radio program for the tests of a program's end: plays the station of its second
// argument, starts recording it to the device path of its first, prints "recording" and
// waits to be killed, or with a third argument ends through exit() after that many ms
// (printing first how long it recorded: a busy machine wakes the sleep late).
#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Receiver.h"
#include "platform/arecorder/ARecorder.h"
#include "platform/devices/Devices.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    tessaro::fmr::setSoundOutputEnabled(false);
    HANDLE tuner = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (tuner == INVALID_HANDLE_VALUE) return 1;
    const auto send = [&](DWORD code, DWORD argument) {
        DWORD answer = 0;
        DeviceIoControl(tuner, code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(argument)), 0, nullptr, 0,
                        &answer, nullptr);
    };
    send(tessaro::fmr::kPowerOn, 1);
    send(tessaro::fmr::kTune, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    send(tessaro::fmr::kSetVolume, tessaro::fmr::kMaxVolume);

    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 18};
    const std::wstring path = tessaro::text::toWide(argv[1]);
    const auto started = std::chrono::steady_clock::now();
    if (!arStart(arOpen(path.c_str(), &format))) return 1;
    std::printf("recording\n");
    std::fflush(stdout);
    if (argc == 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(argv[3], nullptr, 10)));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::printf("ending after %lld ms\n", static_cast<long long>(ms.count()));
        std::fflush(stdout);
        std::exit(0);
    }
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
