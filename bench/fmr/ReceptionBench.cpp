// Our FM reception of a 1.024 MS/s band: demodulation, stereo and RDS as a multiple of real
// time on one core (budget: at least 4x), the band spectrum for the channel signals, the
// stereo separation, time from a tune to sound and to the first PS name of a weak station
// that sends its name every 2.2 s (in seconds of signal), and the CPU the SDR back-end
// takes while it plays an IQ recording at its live rate (1.14 and 2.4 MS/s).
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

// Separation of the sides (the weaker of the two, dB) on a strong stereo station.
void BM_StereoSeparation(benchmark::State& state) {
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 1.5;
    tessaro::testing::BroadcastStation station;
    station.frequencyHz = 98100000;
    station.levelDb = 50;
    station.leftHz = 700;
    station.rightHz = 1900;
    plan.stations = {station};
    const auto iq = tessaro::testing::generateBroadcast(plan);
    const double rate = tessaro::audio::kSampleRate;
    double worst = 0;
    for (auto _ : state) {
        FmReception reception(kRate, rate);
        reception.tune(100000);
        std::vector<std::complex<float>> block;
        std::vector<float> audio;
        for (std::size_t at = 0; at + kBlock <= iq.size(); at += kBlock) {
            block.assign(iq.begin() + static_cast<long>(at), iq.begin() + static_cast<long>(at + kBlock));
            reception.process(block.data(), kBlock, audio);
        }
        // One second after the first half: each tone's amplitude on each side.
        const auto amplitude = [&](int side, double hz) {
            double c = 0, s = 0;
            const auto skip = static_cast<std::size_t>(rate / 2), count = static_cast<std::size_t>(rate);
            for (std::size_t i = 0; i < count; ++i) {
                const double w = 2 * M_PI * hz * static_cast<double>(i) / rate;
                c += audio[2 * (skip + i) + static_cast<std::size_t>(side)] * std::cos(w);
                s += audio[2 * (skip + i) + static_cast<std::size_t>(side)] * std::sin(w);
            }
            return std::hypot(c, s);
        };
        worst = std::min(20 * std::log10(amplitude(0, 700) / amplitude(1, 700)),
                         20 * std::log10(amplitude(1, 1900) / amplitude(0, 1900)));
    }
    state.counters["separation_db"] = worst;
}
BENCHMARK(BM_StereoSeparation)->Unit(benchmark::kMillisecond)->Iterations(1);

// Seconds of signal from a tune to the first sound and to the first PS name of a weak
// station (carrier 0.3, noise 0.05 a component) that sends its name every 25 groups; the
// slowest of several points of its cycle to tune in at.
void BM_TuneToSoundAndName(benchmark::State& state) {
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 5.0;
    plan.noiseRms = 0.05;
    tessaro::testing::BroadcastStation weak;
    weak.levelDb = 10 * std::log10(0.09 / (2 * plan.noiseRms * plan.noiseRms * 150000.0 / plan.rate));
    weak.ps = "WEAK FM";
    weak.radiotext = "A station far away";
    weak.psEveryGroups = 25;
    plan.stations = {weak};
    const auto iq = tessaro::testing::generateBroadcast(plan);
    double toSound = 0, toName = 0;
    for (auto _ : state) {
        toSound = toName = 0;
        for (const double start : {0.0, 0.4, 0.8, 1.2, 1.6, 2.0}) {
            FmReception reception(kRate, tessaro::audio::kSampleRate);
            reception.tune(0);
            std::vector<std::complex<float>> block(kBlock);
            std::vector<float> audio;
            double sound = -1, name = -1;
            const auto first = static_cast<std::size_t>(start * kRate);
            for (std::size_t i = 0; first + (i + 1) * kBlock <= iq.size() && name < 0; ++i) {
                std::copy_n(iq.begin() + static_cast<long>(first + i * kBlock), kBlock, block.begin());
                audio.clear();
                reception.process(block.data(), kBlock, audio);
                const double t = static_cast<double>((i + 1) * kBlock) / kRate;
                if (sound < 0)
                    for (float v : audio)
                        if (std::abs(v) > 0.05f) {
                            sound = t;
                            break;
                        }
                if (!reception.rds().ps().empty()) name = t;
            }
            toSound = std::max(toSound, sound < 0 ? 99.0 : sound);
            toName = std::max(toName, name < 0 ? 99.0 : name);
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

// The SDR back-end playing a recording at its live rate (the argument, S/s): CPU of one
// core while it plays.
void BM_PlayRecordingAtLiveRate(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-bench-device") / "bench-fmr-sdr";
    std::filesystem::create_directories(folder);
    const auto file = folder / ("band-" + std::to_string(rate) + ".cf32");
    {
        tessaro::testing::BroadcastPlan plan;
        plan.rate = rate;
        plan.seconds = 2.0;
        tessaro::testing::BroadcastStation city;
        city.frequencyHz = 98100000;
        city.ps = "CITY FM";
        city.radiotext = "News at the top of every hour";
        tessaro::testing::BroadcastStation jazz = city;
        jazz.frequencyHz = 97700000;
        jazz.ps = "JAZZ FM";
        plan.stations = {city, jazz};
        tessaro::testing::writeIqFile(file, tessaro::testing::generateBroadcast(plan), "cf32");
    }
    SdrBackend backend(
        [&](std::string* error) -> std::unique_ptr<IqSource> {
            return IqFileSource::open(file, IqFormat::Cf32, rate, 98000000, true, error);
        },
        {});
    TunerRegisters regs{};
    regs.powered = 1;
    regs.band = 1;
    regs.frequency = 9810;
    regs.volume = 20;
    regs.stereo = 1;
    std::vector<std::int16_t> out(static_cast<std::size_t>(tessaro::audio::kSampleRate / 100) * 2);
    for (int i = 0; i < 50; ++i) backend.render(regs, true, out.data(), out.size() / 2);  // tuned and settled
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 300; ++i) backend.render(regs, true, out.data(), out.size() / 2);  // 3 s
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = (threadCpuSeconds() - cpu0) / wall;
    }
    backend.idle();
    std::filesystem::remove(file);
    state.counters["cpu_percent_of_core"] = 100 * share;
}
BENCHMARK(BM_PlayRecordingAtLiveRate)->Arg(1140000)->Arg(2400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
