// Our FM reception of a 1.024 MS/s band: demodulation, stereo and RDS as a multiple of real
// time on one core (budget: at least 4x), the band spectrum for the channel signals, time
// from a tune to sound and to the first PS name (in seconds of signal), and the CPU the
// SDR back-end takes while it plays an IQ recording at its live rate.
#include "drivers/fmr/ChannelSpectrum.h"
#include "drivers/fmr/FmReception.h"
#include "drivers/fmr/IqFileSource.h"
#include "drivers/fmr/SdrBackend.h"
#include "platform/audio/Audio.h"
#include "tests/support/FmBroadcast.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

using namespace tessaro::fmr;
constexpr double kRate = 1024000;
constexpr std::size_t kBlock = 10240;  // 10 ms

const std::vector<std::complex<float>>& band() {
    static const auto samples = [] {
        tessaro::testing::BroadcastPlan plan;
        plan.seconds = 2.0;
        tessaro::testing::BroadcastStation city;
        city.frequencyHz = 98100000;
        city.levelDb = 40;
        city.ps = "CITY FM";
        city.radiotext = "News at the top of every hour";
        tessaro::testing::BroadcastStation jazz = city;
        jazz.frequencyHz = 97700000;
        jazz.ps = "JAZZ FM";
        plan.stations = {city, jazz};
        return tessaro::testing::generateBroadcast(plan);
    }();
    return samples;
}

// One second of IQ through the whole chain, in 10 ms blocks as the receiver thread feeds it.
void BM_ReceiveStereoRdsOneSecond(benchmark::State& state) {
    band();  // made before the clock runs
    FmReception reception(kRate, tessaro::audio::kSampleRate);
    reception.tune(100000);
    std::vector<std::complex<float>> block(kBlock);
    std::vector<float> audio;
    std::size_t at = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kRate) / kBlock; ++i) {
            if (at + kBlock > band().size()) at = 0;
            std::copy_n(band().begin() + static_cast<long>(at), kBlock, block.begin());
            at += kBlock;
            audio.clear();
            reception.process(block.data(), kBlock, audio);
        }
        benchmark::DoNotOptimize(audio.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);  // seconds of signal per second
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kRate));
}
BENCHMARK(BM_ReceiveStereoRdsOneSecond)->Unit(benchmark::kMillisecond);

// One second of IQ into the band spectrum, with a snapshot every 100 ms.
void BM_SpectrumOneSecond(benchmark::State& state) {
    ChannelSpectrum spectrum(kRate, 98000000);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            spectrum.write(band().data() + static_cast<std::size_t>(i % 100) * kBlock, kBlock);
            if (i % 10 == 9) spectrum.snapshot();
        }
        benchmark::DoNotOptimize(spectrum.signalAt(98100000));
    }
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SpectrumOneSecond)->Unit(benchmark::kMillisecond);

// Seconds of signal from a tune to the first sound and to the first PS name.
void BM_TuneToSoundAndName(benchmark::State& state) {
    double toSound = 0, toName = 0;
    for (auto _ : state) {
        FmReception reception(kRate, tessaro::audio::kSampleRate);
        reception.tune(100000);
        std::vector<std::complex<float>> block(kBlock);
        std::vector<float> audio;
        toSound = toName = -1;
        for (std::size_t i = 0; (i + 1) * kBlock <= band().size() && toName < 0; ++i) {
            std::copy_n(band().begin() + static_cast<long>(i * kBlock), kBlock, block.begin());
            audio.clear();
            reception.process(block.data(), kBlock, audio);
            const double t = static_cast<double>((i + 1) * kBlock) / kRate;
            if (toSound < 0)
                for (float v : audio)
                    if (std::abs(v) > 0.05f) {
                        toSound = t;
                        break;
                    }
            if (!reception.rds().ps().empty()) toName = t;
        }
    }
    state.counters["to_sound_s"] = toSound;
    state.counters["to_ps_s"] = toName;
}
BENCHMARK(BM_TuneToSoundAndName)->Unit(benchmark::kMillisecond)->Iterations(1);

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The SDR back-end playing a recording at its live rate: CPU of one core while it plays.
void BM_PlayRecordingAtLiveRate(benchmark::State& state) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-bench-device") / "bench-fmr-sdr";
    std::filesystem::create_directories(folder);
    const auto file = folder / "band.cf32";
    tessaro::testing::writeIqFile(file, band(), "cf32");
    SdrBackend backend(
        [&](std::string* error) -> std::unique_ptr<IqSource> {
            return IqFileSource::open(file, IqFormat::Cf32, kRate, 98000000, true, error);
        },
        {});
    TunerRegisters regs{};
    regs.powered = 1;
    regs.band = 1;
    regs.frequency = 9810;
    regs.volume = 20;
    regs.stereo = 1;
    std::vector<std::int16_t> out(static_cast<std::size_t>(tessaro::audio::kSampleRate / 100) * 2);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) backend.render(regs, true, out.data(), out.size() / 2);  // 2 s
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = (threadCpuSeconds() - cpu0) / wall;
    }
    backend.idle();
    state.counters["cpu_share_of_core"] = share;
}
BENCHMARK(BM_PlayRecordingAtLiveRate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
