#include "drivers/fmr/StereoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessaro::fmr {
namespace {

constexpr double kPilotHz = 19000;
constexpr float kResamplerStopbandDb = 70;
// Stereo from a pilot of 5 % injection on, back to mono below 3 %.
constexpr double kPhaseGain = 7e-4, kFrequencyGain = 2.5e-7;
constexpr float kStereoOn = 0.05f, kStereoOff = 0.03f;
constexpr double kSmoothing = 0.004;  // the pilot's low-pass: about 1.5 ms at 256 kHz, twice
constexpr std::size_t kLoopRun = 16;

// The discriminator takes the phase difference of neighbouring samples, which weighs a
// frequency f of the composite by sinc(f / rate): at 38 kHz and 256 kHz 0.964, enough to
// leak 35 dB of each side into the other. The difference signal gets it back.
double subcarrierLoss(double rate) {
    const double x = M_PI * 2 * kPilotHz / rate;
    return std::sin(x) / x;
}

}  // namespace

StereoDecoder::StereoDecoder(double compositeRate, double audioRate)
    : rate_(compositeRate), audioRate_(audioRate), differenceGain_(static_cast<float>(2 / subcarrierLoss(compositeRate))) {
    sum_.reset(msresamp_rrrf_create(static_cast<float>(audioRate_ / rate_), kResamplerStopbandDb));
    difference_.reset(msresamp_rrrf_create(static_cast<float>(audioRate_ / rate_), kResamplerStopbandDb));
    reset();
    setDeemphasis(50);
}

void StereoDecoder::setDeemphasis(double microseconds) {
    // 1 / (1 + s*tau) by the bilinear transform at the audio rate.
    const double k = 2 * audioRate_ * microseconds * 1e-6;
    deB_ = static_cast<float>(1 / (1 + k));
    deA_ = static_cast<float>((1 - k) / (1 + k));
}

void StereoDecoder::reset() {
    phase_ = 0;
    frequency_ = 2 * M_PI * kPilotHz / rate_;
    pilotI_ = pilotQ_ = pilotI2_ = pilotQ2_ = pilotLevel_ = 0;
    stereo_ = false;
    msresamp_rrrf_reset(sum_.get());
    msresamp_rrrf_reset(difference_.get());
    leftX_ = leftY_ = rightX_ = rightY_ = 0;
}

void StereoDecoder::process(const float* composite, std::size_t n, std::vector<float>& out) {
    sumIn_.resize(n);
    differenceIn_.resize(n);
    const float smooth = static_cast<float>(kSmoothing);
    for (std::size_t at = 0; at < n; at += kLoopRun) {
        const std::size_t end = std::min(n, at + kLoopRun);
        // The loop is updated once a run: its error is low-passed far below the run's rate,
        // so the oscillator turns by a fixed step within it (a phasor, not a sine a sample).
        // Second-order loop, about 20 Hz wide, well inside the error's low-pass. (In
        // double: the frequency steps are far below a float's resolution.)
        const double error = pilotQ_ / (std::abs(pilotI_) + std::abs(pilotQ_) + 1e-9f);
        const double run = static_cast<double>(end - at);
        frequency_ += kFrequencyGain * error * run;
        const double step = frequency_ + kPhaseGain * error;
        float cr = static_cast<float>(std::cos(phase_)), ci = static_cast<float>(std::sin(phase_));
        const float tr = static_cast<float>(std::cos(step)), ti = static_cast<float>(std::sin(step));
        float i1 = pilotI_, q1 = pilotQ_, i2 = pilotI2_, q2 = pilotQ2_;
        for (std::size_t i = at; i < end; ++i) {
            const float x = composite[i];
            // Locked, the pilot is in phase with cos(theta): the low-passed Q is the error.
            i1 += smooth * (x * cr - i1);
            q1 += smooth * (-x * ci - q1);
            i2 += smooth * (i1 - i2);
            q2 += smooth * (q1 - q2);
            // The broadcast pilot is sin(wt) = cos(theta) and its subcarrier sin(2wt) =
            // -sin(2 theta).
            const float subcarrier = -2.0f * ci * cr;
            sumIn_[i] = x;
            differenceIn_[i] = differenceGain_ * x * subcarrier;
            const float nr = cr * tr - ci * ti;
            ci = cr * ti + ci * tr;
            cr = nr;
        }
        pilotI_ = i1;
        pilotQ_ = q1;
        pilotI2_ = i2;
        pilotQ2_ = q2;
        phase_ = std::fmod(phase_ + step * run, 2 * M_PI);
    }
    pilotLevel_ = 2 * std::hypot(pilotI2_, pilotQ2_);
    const bool locked = pilotI2_ > 0.9f * std::hypot(pilotI2_, pilotQ2_);
    stereo_ = locked && (stereo_ ? pilotLevel_ > kStereoOff : pilotLevel_ > kStereoOn);

    const auto capacity = static_cast<std::size_t>(std::ceil(1 + 2 * n * audioRate_ / rate_)) + 8;
    sumOut_.resize(capacity);
    differenceOut_.resize(capacity);
    unsigned sumCount = 0, differenceCount = 0;
    msresamp_rrrf_execute(sum_.get(), sumIn_.data(), static_cast<unsigned>(n), sumOut_.data(), &sumCount);
    msresamp_rrrf_execute(difference_.get(), differenceIn_.data(), static_cast<unsigned>(n), differenceOut_.data(),
                          &differenceCount);
    const unsigned count = std::min(sumCount, differenceCount);
    const bool stereo = stereo_ && stereoAllowed_;
    out.reserve(out.size() + 2 * count);
    for (unsigned i = 0; i < count; ++i) {
        // Sum and difference come out at 0.9 * (L+R)/2 and 0.9 * (L-R)/2.
        const float m = sumOut_[i], d = stereo ? differenceOut_[i] : 0.0f;
        const float left = (m + d) / 0.9f, right = (m - d) / 0.9f;
        leftY_ = deB_ * (left + leftX_) - deA_ * leftY_;
        leftX_ = left;
        rightY_ = deB_ * (right + rightX_) - deA_ * rightY_;
        rightX_ = right;
        out.push_back(leftY_);
        out.push_back(rightY_);
    }
}

}  // namespace tessaro::fmr
