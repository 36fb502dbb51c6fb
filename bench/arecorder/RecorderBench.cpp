// The recorder's cost: encoding speed as a multiple of real time, and the CPU a running
// recording takes from the process while the tuner plays.
#include "drivers/fmr/Programme.h"
#include "platform/arecorder/ARecorder.h"
#include "platform/arecorder/Mp3Encoder.h"
#include "platform/arecorder/SampleConverter.h"
#include "platform/audio/Audio.h"
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace tessaro;
using namespace std::chrono_literals;

// Ten seconds of a station's programme (a chord with a little hiss), as the tap gives it.
const std::vector<std::int16_t>& programme() {
    static const std::vector<std::int16_t> sound = [] {
        const fmr::Station station{9500, 40, fmr::Sound{fmr::SoundKind::Chord, 330}, L""};
        fmr::ProgrammeSynth synth;
        std::vector<std::int16_t> out(static_cast<std::size_t>(audio::kSampleRate) * 10 * 2);
        synth.render({&station, 40, 30, true}, out.data(), out.size() / 2);
        return out;
    }();
    return sound;
}

// Converting and encoding as the recording's worker does, in 100 ms pieces.
// Arguments: sampling rate, channels, bits of the capture format.
void BM_EncodeProgramme(benchmark::State& state) {
    const arecorder::CaptureFormat format{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                          static_cast<int>(state.range(2))};
    const auto& sound = programme();
    const std::size_t piece = audio::kSampleRate / 10;
    std::vector<std::int16_t> converted(piece * 2);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        auto encoder = arecorder::Mp3Encoder::create(format, audio::kSampleRate, &error);
        for (std::size_t at = 0; at < sound.size() / 2; at += piece) {
            arecorder::convertSamples(sound.data() + at * 2, piece, format, converted.data());
            bytes += encoder->encode(converted.data(), piece).size();
        }
        bytes += encoder->flush().size();
    }
    benchmark::DoNotOptimize(bytes);
    // Seconds of sound encoded per second: the multiple of real time.
    state.counters["x_realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeProgramme)->Args({44100, 2, 8})->Args({22050, 2, 16})->Args({22050, 1, 16})->Unit(benchmark::kMillisecond);

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The tuner's sound thread stand-in: the programme in 10 ms blocks at real time.
class Producer {
public:
    Producer()
        : thread_([this] {
              const auto& sound = programme();
              const std::size_t block = audio::kSampleRate / 100;
              for (std::size_t at = 0; !stop_; at = (at + block) % (sound.size() / 2 - block))
                  audio::write(sound.data() + at * 2, block);
          }) {}
    ~Producer() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A real recording of the radio's format while the sound plays; the process's CPU with
// the recording running, less the same time without it, as a share of one core.
// Argument: seconds of each phase.
void BM_RecordingCpu(benchmark::State& state) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-bench-device") / "bench-arecorder";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "fs");
    device::setFolder(folder);
    const auto phase = std::chrono::seconds(state.range(0));
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 18};
    double recorderShare = 0;
    for (auto _ : state) {
        Producer producer;
        double cpu = processCpuSeconds();
        std::this_thread::sleep_for(phase);
        const double baseline = processCpuSeconds() - cpu;

        if (!arStart(arOpen(L"\\RADIO-0000.mp3", &format))) {
            state.SkipWithError("the recording did not start");
            break;
        }
        cpu = processCpuSeconds();
        std::this_thread::sleep_for(phase);
        const double recording = processCpuSeconds() - cpu;
        arStop();
        arClose();
        recorderShare = (recording - baseline) / std::chrono::duration<double>(phase).count();
    }
    state.counters["recorder_cpu_percent"] = 100.0 * recorderShare;
    device::setFolder({});
}
BENCHMARK(BM_RecordingCpu)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
