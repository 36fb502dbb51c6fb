/*
 * Plays a looped recording as a receiver on another centre would hear it. tune() works out which
 * part of the recording is in the band and prepares a low-pass filter and two rotations; next()
 * turns that part to 0 Hz, filters it, turns it to its place and adds noise.
 */
#include "tests/support/ShiftedAir.h"

#include <algorithm>
#include <cmath>

namespace tessaro::testing {
namespace {

// Odd, so the filter has a middle tap and is symmetric.
constexpr std::size_t kTaps = 63;
// Blackman window: the transition is about 5.5 rate / taps wide; the pass band keeps this
// far from where wrapped content would lie.
constexpr double kMarginOfRate = 0.09;

std::complex<double> phasor(double hz, double rate) { return std::polar(1.0, 2 * M_PI * hz / rate); }

}  // namespace

ShiftedAir::ShiftedAir(std::vector<std::complex<float>> recording, double rate, double recordedCentreHz,
                       double noiseRms)
    : recording_(std::move(recording)), rate_(rate), recordedCentre_(recordedCentreHz),
      history_(2 * kTaps), noise_(0.0f, static_cast<float>(noiseRms)) {
    tune(recordedCentreHz);
}

void ShiftedAir::tune(double centreHz) {
    // At a rate of 1 MHz, recorded at 100 MHz and tuned to 100.2 MHz, the shift is -200 kHz: low
    // is -410 kHz, high 210 kHz, middle -100 kHz and cutoff 355 kHz.
    const double shift = recordedCentre_ - centreHz;  // the recording's 0 Hz lies here
    direct_ = std::abs(shift) < 1.0;
    const double margin = kMarginOfRate * rate_;
    const double low = std::max(-rate_ / 2, shift - rate_ / 2) + margin;
    const double high = std::min(rate_ / 2, shift + rate_ / 2) - margin;
    // True once less than 0.27 of the rate overlaps.
    silent_ = !direct_ && high - low < margin;
    if (direct_ || silent_) return;
    const double middle = (low + high) / 2;
    const double cutoff = (high - low) / 2 + margin / 2;
    taps_.resize(kTaps);
    const double m = static_cast<double>(kTaps - 1);
    for (std::size_t i = 0; i < kTaps; ++i) {
        const double t = static_cast<double>(i) - m / 2;
        // The middle tap takes the sinc's limit, as the formula would divide 0 by 0.
        const double sinc = t == 0 ? 2 * cutoff / rate_ : std::sin(2 * M_PI * cutoff / rate_ * t) / (M_PI * t);
        const double window = 0.42 - 0.5 * std::cos(2 * M_PI * i / m) + 0.08 * std::cos(4 * M_PI * i / m);
        taps_[i] = static_cast<float>(sinc * window);
    }
    toBandStep_ = phasor(shift - middle, rate_);
    toPlaceStep_ = phasor(middle, rate_);
}

// The recording must not be empty. Its position moves on even while silent.
void ShiftedAir::next(std::complex<float>* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<float> x = recording_[at_];
        at_ = at_ + 1 == recording_.size() ? 0 : at_ + 1;
        std::complex<float> y;
        if (direct_) {
            y = x;
        } else if (!silent_) {
            const std::complex<float> z = x * std::complex<float>(toBand_);
            // Written twice, so the last kTaps samples are always contiguous from historyAt_,
            // oldest first.
            history_[historyAt_] = z;
            history_[historyAt_ + kTaps] = z;
            historyAt_ = historyAt_ + 1 == kTaps ? 0 : historyAt_ + 1;
            float re = 0, im = 0;
            const std::complex<float>* h = history_.data() + historyAt_;
            for (std::size_t k = 0; k < kTaps; ++k) {
                re += taps_[k] * h[k].real();
                im += taps_[k] * h[k].imag();
            }
            y = std::complex<float>(re, im) * std::complex<float>(toPlace_);
            toBand_ *= toBandStep_;
            toPlace_ *= toPlaceStep_;
            // Repeated multiplication lets rounding change the phasors' length, so they are
            // brought back to 1.
            if (++sinceNormalise_ == 4096) {
                toBand_ /= std::abs(toBand_);
                toPlace_ /= std::abs(toPlace_);
                sinceNormalise_ = 0;
            }
        }
        // The air's own noise, everywhere: the recording's band alone would leave the rest
        // of the receiver's band empty.
        out[i] = y + std::complex<float>(noise_(random_), noise_(random_));
    }
}

}  // namespace tessaro::testing
