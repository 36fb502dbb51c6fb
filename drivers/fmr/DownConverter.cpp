#include "drivers/fmr/DownConverter.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kPassHz = 95000;       // a station's spectrum
constexpr double kStopHz = 135000;      // a neighbour 200 kHz away starts about here
constexpr double kTargetRate = 250000;  // composite rate at least this
constexpr double kStopbandDb = 70;
constexpr std::size_t kMixerRun = 1024;  // the mixer's phasor is set afresh this often

}  // namespace

DownConverter::DownConverter(double inputRate) : inputRate_(inputRate) {
    double rate = inputRate_;
    // Half-band stages: each passes the channel and stops what would fold onto it.
    while (rate / 2 >= 2 * kTargetRate) {
        stages_.emplace_back(kaiserLowpass(kPassHz, rate / 2 - kPassHz, rate, kStopbandDb), 2);
        rate /= 2;
        decimation_ *= 2;
    }
    // The channel filter: pass +-95 kHz; stop before a neighbour's spectrum, and before
    // the last decimation would fold content onto the band.
    const auto last = std::max(1u, static_cast<unsigned>(rate / kTargetRate));
    const double outRate = rate / last;
    const double stopHz = std::min(kStopHz, outRate - kPassHz);
    stages_.emplace_back(kaiserLowpass(kPassHz, stopHz, rate, kStopbandDb), last);
    decimation_ *= last;
}

void DownConverter::setOffset(double hz) { step_ = -2 * M_PI * hz / inputRate_; }

void DownConverter::reset() {
    for (auto& stage : stages_) stage.reset();
    phase_ = 0;
}

void DownConverter::mix(std::complex<float>* in, std::size_t n) {
    // A phasor turned by a fixed step, set from the exact phase every run so the float
    // rounding never adds up.
    const std::complex<float> turn(static_cast<float>(std::cos(step_)), static_cast<float>(std::sin(step_)));
    for (std::size_t at = 0; at < n; at += kMixerRun) {
        const std::size_t end = std::min(n, at + kMixerRun);
        std::complex<float> phasor(static_cast<float>(std::cos(phase_)), static_cast<float>(std::sin(phase_)));
        // Four phasors a sample apart, each turned by four steps: independent lanes.
        constexpr std::size_t kLanes = 4;
        float pr[kLanes], pi[kLanes];
        const std::complex<float> turn4(static_cast<float>(std::cos(4 * step_)), static_cast<float>(std::sin(4 * step_)));
        std::complex<float> lane = phasor;
        for (std::size_t k = 0; k < kLanes; ++k) {
            pr[k] = lane.real();
            pi[k] = lane.imag();
            lane = {lane.real() * turn.real() - lane.imag() * turn.imag(),
                    lane.real() * turn.imag() + lane.imag() * turn.real()};
        }
        const float tr = turn4.real(), ti = turn4.imag();
        std::size_t i = at;
        for (; i + kLanes <= end; i += kLanes) {
            for (std::size_t k = 0; k < kLanes; ++k) {
                const float xr = in[i + k].real(), xi = in[i + k].imag();
                in[i + k] = {xr * pr[k] - xi * pi[k], xr * pi[k] + xi * pr[k]};
                const float nr = pr[k] * tr - pi[k] * ti;
                pi[k] = pr[k] * ti + pi[k] * tr;
                pr[k] = nr;
            }
        }
        for (std::size_t k = 0; i < end; ++i, ++k) {
            const float xr = in[i].real(), xi = in[i].imag();
            in[i] = {xr * pr[k] - xi * pi[k], xr * pi[k] + xi * pr[k]};
        }
        phase_ = std::fmod(phase_ + step_ * static_cast<double>(end - at), 2 * M_PI);
    }
}

void DownConverter::process(std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out) {
    mix(in, n);
    const std::complex<float>* from = in;
    std::size_t count = n;
    for (std::size_t s = 0; s + 1 < stages_.size(); ++s) {
        auto& to = between_[s % 2];
        to.clear();
        stages_[s].process(from, count, to);
        from = to.data();
        count = to.size();
    }
    stages_.back().process(from, count, out);
}

}  // namespace tessaro::fmr
