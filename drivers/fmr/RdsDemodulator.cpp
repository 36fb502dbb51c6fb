#include "drivers/fmr/RdsDemodulator.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kSubcarrierHz = 57000;
constexpr double kBitRate = 1187.5;
constexpr float kLoopGain = 0.01f;  // Costas loop: phase, and frequency at gain^2/4
constexpr double kSampleRate = kBitRate * 16;
// The RDS spectrum lies within +-2.4 kHz of the subcarrier; the top of the stereo
// difference band (53 kHz) sits 4 kHz below it.
constexpr double kRdsHz = 2600;
constexpr double kStopbandDb = 70;

unsigned decimation(double compositeRate) { return std::max(1u, static_cast<unsigned>(compositeRate / kSampleRate)); }

// Keeps the RDS band and stops everything that the decimation would fold onto it (the
// pilot, the stereo difference band and the sum band, 4 to 57 kHz away).
DecimatingFilter rdsDecimator(double compositeRate) {
    const unsigned d = decimation(compositeRate);
    return DecimatingFilter(kaiserLowpass(kRdsHz, compositeRate / d - kRdsHz, compositeRate, kStopbandDb), d);
}

}  // namespace

RdsDemodulator::RdsDemodulator(double compositeRate) : rate_(compositeRate), decimator_(rdsDecimator(compositeRate)) {
    static_assert(kSampleRate == kBitRate * kSamplesPerBit);
    subcarrier_.setStep(-2 * M_PI * kSubcarrierHz / rate_);
    resampler_.reset(msresamp_crcf_create(
        static_cast<float>(kSampleRate * decimator_.decimation() / rate_), 60.0f));
    const double sampleRate = kSampleRate;
    lowpass_.reset(firfilt_crcf_create_kaiser(63, static_cast<float>(2600 / sampleRate), 60.0f, 0.0f));
    firfilt_crcf_set_scale(lowpass_.get(), static_cast<float>(2 * 2600 / sampleRate));
    reset();
}

void RdsDemodulator::reset() {
    subcarrier_.reset();
    decimator_.reset();
    msresamp_crcf_reset(resampler_.get());
    firfilt_crcf_reset(lowpass_.get());
    phase_ = frequency_ = 0;
    power_ = 1e-6f;
    history_.fill(0);
    energy_.fill(0);
    at_ = clock_ = 0;
    untilBit_ = kSamplesPerBit;
    lastSymbol_ = 0;
}

void RdsDemodulator::process(const float* composite, std::size_t n, std::vector<std::uint8_t>& bits) {
    mixed_.resize(n);
    subcarrier_.mix(composite, mixed_.data(), n);
    decimated_.clear();
    decimator_.process(mixed_.data(), n, decimated_);
    const auto capacity = static_cast<std::size_t>(std::ceil(1 + 2.0 * n * kSampleRate / rate_)) + 8;
    resampled_.resize(capacity);
    unsigned count = 0;
    msresamp_crcf_execute(resampler_.get(), decimated_.data(), static_cast<unsigned>(decimated_.size()),
                          resampled_.data(), &count);

    for (unsigned i = 0; i < count; ++i) {
        std::complex<float> x;
        firfilt_crcf_push(lowpass_.get(), resampled_[i]);
        firfilt_crcf_execute(lowpass_.get(), &x);
        // Costas loop: for BPSK the product I*Q, normalised by the power, is the error.
        const std::complex<float> z = x * std::polar(1.0f, -phase_);
        power_ += 0.001f * (std::norm(z) - power_);
        const float error = std::clamp(z.real() * z.imag() / (power_ + 1e-12f), -1.0f, 1.0f);
        frequency_ += kLoopGain * kLoopGain / 4 * error;
        phase_ += frequency_ + kLoopGain * error;
        if (phase_ > static_cast<float>(M_PI)) phase_ -= static_cast<float>(2 * M_PI);
        if (phase_ < -static_cast<float>(M_PI)) phase_ += static_cast<float>(2 * M_PI);

        // Matched filter of a biphase symbol: first half minus second half of the bit.
        history_[at_] = z.real();
        at_ = (at_ + 1) % kSamplesPerBit;
        float matched = 0;
        for (unsigned k = 0; k < kSamplesPerBit; ++k) {
            const float v = history_[(at_ + k) % kSamplesPerBit];
            matched += k < kSamplesPerBit / 2 ? v : -v;
        }
        energy_[clock_] += 0.01f * (matched * matched - energy_[clock_]);
        clock_ = (clock_ + 1) % kSamplesPerBit;
        if (--untilBit_ > 0) continue;
        const int symbol = matched >= 0 ? 1 : -1;
        if (lastSymbol_ != 0) bits.push_back(symbol != lastSymbol_ ? 1 : 0);
        lastSymbol_ = symbol;
        // The next bit one period on, a sample earlier or later when another sample phase
        // carries clearly more energy: the bit clock moves a sample at a time, so no bit
        // is ever sampled twice or skipped.
        const auto best = static_cast<unsigned>(std::max_element(energy_.begin(), energy_.end()) - energy_.begin());
        const unsigned at = (clock_ + kSamplesPerBit - 1) % kSamplesPerBit;  // the sample just taken
        int step = 0;
        if (energy_[best] > 1.2f * energy_[at]) {
            const int ahead = static_cast<int>((best + kSamplesPerBit - at) % kSamplesPerBit);
            step = ahead < static_cast<int>(kSamplesPerBit / 2) ? 1 : -1;
        }
        untilBit_ = static_cast<int>(kSamplesPerBit) + step;
    }
}

}  // namespace tessaro::fmr
