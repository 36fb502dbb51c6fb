#include "drivers/fmr/DownConverter.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kPassHz = 95000;       // a station's spectrum
constexpr double kStopHz = 135000;      // a neighbour 200 kHz away starts about here
constexpr double kTargetRate = 250000;  // composite rate at least this
constexpr double kStopbandDb = 70;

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

void DownConverter::setOffset(double hz) { mixer_.setStep(-2 * M_PI * hz / inputRate_); }

void DownConverter::reset() {
    for (auto& stage : stages_) stage.reset();
    mixer_.reset();
}

void DownConverter::process(std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out) {
    mixer_.mix(in, n);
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
