// The tuner through "FMR1:" as the radio drives it: one command, and a seek across the
// whole European band with no step time.
#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Programme.h"
#include "platform/audio/Audio.h"
#include "drivers/fmr/Receiver.h"
#include "platform/base/DeviceFolder.h"
#include "platform/devices/Devices.h"
#include "platform/kernel/Kernel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace tessaro::fmr;

// An open tuner on a freshly made device folder, whose air is the text given; callers check ok()
// before sending.
class Device {
public:
    explicit Device(const char* air) {
        setSoundOutputEnabled(false);
        const char* base = std::getenv("TESSARO_DEVICE");
        folder_ = std::filesystem::path(base ? base : "/tmp/tessaro-bench-device") / "bench-fmr";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        tessaro::device::setFolder(folder_);
        // The temporary stream closes at the end of this statement, so the air is on disk before
        // the driver is opened.
        std::ofstream(folder_ / "air.conf") << air;
        handle_ = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    }
    ~Device() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    // The argument travels as the pointer value itself, with a length of zero, and the answer
    // comes back through the returned-bytes parameter. It stays 0xFFFFFFFF if the driver writes
    // none.
    DWORD send(DWORD code, DWORD argument) {
        DWORD answer = 0xFFFFFFFFu;
        DeviceIoControl(handle_, code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(argument)), 0, nullptr, 0,
                        &answer, nullptr);
        return answer;
    }

private:
    std::filesystem::path folder_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

void BM_GetFrequency(benchmark::State& state) {
    Device device("seek-step-ms 0\nstation 95.00 40 noise\n");
    if (!device.ok()) return state.SkipWithError("cannot open FMR1:");
    device.send(kPowerOn, 1);
    // Frequencies are in units of 10 kHz, so 9500 is the station at 95.00 MHz.
    device.send(kTune, 9500);
    for (auto _ : state) benchmark::DoNotOptimize(device.send(kGetFrequency, 0));
    state.SetItemsProcessed(state.iterations());
}
// Wall time also counts any waiting inside the command, which this thread's CPU time would leave
// out.
BENCHMARK(BM_GetFrequency)->UseRealTime();

void BM_SetVolume(benchmark::State& state) {
    Device device("seek-step-ms 0\n");
    if (!device.ok()) return state.SkipWithError("cannot open FMR1:");
    device.send(kPowerOn, 1);
    DWORD volume = 0;
    // Volumes go 1, 2, up to 30, then 0 and round again, so each command differs from the one
    // before.
    for (auto _ : state) benchmark::DoNotOptimize(device.send(kSetVolume, (++volume) % 31));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetVolume)->UseRealTime();

// From the bottom of the band to its top: 205 channels, the only station at 108.00 MHz.
void BM_SeekWholeEuropeBand(benchmark::State& state) {
    Device device("seek-step-ms 0\nnoise-floor 0\nstation 108.00 40 noise\n");
    if (!device.ok()) return state.SkipWithError("cannot open FMR1:");
    device.send(kPowerOn, 1);
    for (auto _ : state) {
        // The last seek ended at the top of the band, so each pass tunes back to the bottom first;
        // that command is part of the measured time.
        device.send(kTune, 8750);
        if (device.send(kSeek, 1) != 1) return state.SkipWithError("seek failed");
    }
    // From 8750 to 10800 in steps of 10 is 2050 / 10 = 205 steps.
    state.counters["channels"] = 205;
}
BENCHMARK(BM_SeekWholeEuropeBand)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One second of a station's programme with hiss, as the receiver thread renders it.
void BM_RenderOneSecond(benchmark::State& state) {
    const Station station{9500, 35, Sound{static_cast<SoundKind>(state.range(0)), 330}, L"X"};
    // Kept across passes, so each second continues from the synth's state after the last.
    ProgrammeSynth synth;
    // Two samples per stereo frame, which is why render is given half the vector's size.
    std::vector<std::int16_t> out(static_cast<std::size_t>(tessaro::audio::kSampleRate) * 2);
    for (auto _ : state) {
        synth.render({&station, station.signal, 20, true}, out.data(), out.size() / 2);
        benchmark::DoNotOptimize(out.data());
    }
}
// Both ends are included: six runs, one for each SoundKind value from 0 to 5.
BENCHMARK(BM_RenderOneSecond)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
