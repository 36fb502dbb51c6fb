/*
 * Shifts a chosen frequency to 0 Hz with an oscillator, then filters and decimates in one step.
 * The constructor fixes the decimation and designs the filter to suit it; process() then takes
 * blocks of any length. Oscillator phase, filter history and the samples left over from the last
 * block carry across calls, so the output runs on without a seam.
 */
#include "drivers/fmr/DownConverter.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kPassHz = 95000;       // a station's spectrum
constexpr double kStopHz = 135000;      // a neighbour 200 kHz away starts about here
constexpr double kTargetRate = 250000;  // composite rate at least this
constexpr float kStopbandDb = 70;

}  // namespace

// Rounding the factor down keeps the output at or above the target rate: 2048000 / 250000 gives 8,
// hence 256 kHz. An input slower than the target is not decimated.
DownConverter::DownConverter(double inputRate)
    : inputRate_(inputRate), decimation_(std::max(1u, static_cast<unsigned>(inputRate / kTargetRate))) {
    mixer_.reset(nco_crcf_create(LIQUID_NCO));
    // Pass +-95 kHz; stop before a neighbour's spectrum, and before the decimation would
    // fold content onto the band.
    const double outRate = inputRate_ / decimation_;
    const double stopHz = std::min(kStopHz, outRate - kPassHz);
    const double transition = (stopHz - kPassHz) / inputRate_;
    // Kaiser's estimate of the filter length, made odd so that there is a middle tap. At 2.048
    // MS/s the 40 kHz transition needs 222 taps, which becomes 223.
    auto taps = static_cast<unsigned>(std::ceil((kStopbandDb - 8) / (2.285 * 2 * M_PI * transition)));
    taps |= 1u;
    std::vector<float> h(taps);
    liquid_firdes_kaiser(taps, static_cast<float>((kPassHz + stopHz) / 2 / inputRate_), kStopbandDb, 0.0f, h.data());
    float sum = 0;
    for (float tap : h) sum += tap;
    for (float& tap : h) tap /= sum;  // unit gain at 0 Hz
    filter_.reset(firdecim_crcf_create(decimation_, h.data(), taps));
}

void DownConverter::setOffset(double hz) {
    nco_crcf_set_frequency(mixer_.get(), static_cast<float>(2 * M_PI * hz / inputRate_));
}

// The mixer keeps its frequency, so this may come before or after setOffset().
void DownConverter::reset() {
    firdecim_crcf_reset(filter_.get());
    pending_.clear();
}

void DownConverter::process(std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out) {
    nco_crcf_mix_block_down(mixer_.get(), in, in, static_cast<unsigned>(n));
    std::size_t at = 0;
    // With a decimation of 8, 3 samples pending and 20 new ones, 5 complete the first output, 8
    // make a second and 7 wait for the next call.
    if (!pending_.empty()) {
        while (pending_.size() < decimation_ && at < n) pending_.push_back(in[at++]);
        if (pending_.size() < decimation_) return;
        std::complex<float> y;
        firdecim_crcf_execute(filter_.get(), pending_.data(), &y);
        out.push_back(y);
        pending_.clear();
    }
    const std::size_t whole = (n - at) / decimation_;
    const std::size_t first = out.size();
    out.resize(first + whole);
    if (whole > 0) firdecim_crcf_execute_block(filter_.get(), in + at, static_cast<unsigned>(whole), out.data() + first);
    at += whole * decimation_;
    // These samples are already mixed down, so the next call must not mix them again.
    pending_.assign(in + at, in + n);
}

}  // namespace tessaro::fmr
