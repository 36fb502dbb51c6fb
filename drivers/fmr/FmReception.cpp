/*
 * Passes each IQ block through one chain: channel samples become a composite, which feeds both the
 * stereo decoder and the RDS path. The composite's mean also corrects the mixer, from the next
 * block on. The buffers are members, so their storage is reused between calls.
 */
#include "drivers/fmr/FmReception.h"

#include <algorithm>

namespace tessaro::fmr {
namespace {

constexpr double kDeviationHz = 75000;
// Each 10 ms block takes this part of the measured offset (settles in about 50 ms; the
// programme and the noise average out of the mean).
constexpr double kTrackingGain = 0.2;
constexpr double kTrackingRangeHz = 30000;

}  // namespace

// The down-converter is declared first, so its output rate is ready for the later members. The
// callback holds `this`, so the object must stay at its address.
FmReception::FmReception(double iqRate, double audioRate)
    : ddc_(iqRate),
      discriminator_(ddc_.outputRate(), kDeviationHz),
      stereo_(ddc_.outputRate(), audioRate),
      rdsDemodulator_(ddc_.outputRate()),
      blocks_([this](const RdsBlock& block) { rds_.push(block); }) {}

void FmReception::tune(double offsetHz, double carrierHz) {
    channelHz_ = offsetHz;
    carrier_ = std::clamp(carrierHz, -kTrackingRangeHz, kTrackingRangeHz);
    ddc_.setOffset(channelHz_ + carrier_);
    ddc_.reset();
    discriminator_.reset();
    stereo_.reset();
    rdsDemodulator_.reset();
    blocks_.reset();
    rds_.reset();
}

void FmReception::process(std::complex<float>* iq, std::size_t n, std::vector<float>& audio) {
    channel_.clear();
    ddc_.process(iq, n, channel_);
    composite_.resize(channel_.size());
    discriminator_.process(channel_.data(), channel_.size(), composite_.data());
    // Too few inputs for one output leave the composite empty, with no mean to take.
    if (!composite_.empty()) {
        double sum = 0;
        for (float x : composite_) sum += x;
        const double mean = sum / static_cast<double>(composite_.size());
        // A mean of 0.1 is 7500 Hz, so the carrier estimate rises by 1500 Hz.
        carrier_ = std::clamp(carrier_ + kTrackingGain * mean * kDeviationHz, -kTrackingRangeHz, kTrackingRangeHz);
        ddc_.setOffset(channelHz_ + carrier_);
    }
    stereo_.process(composite_.data(), composite_.size(), audio);
    bits_.clear();
    rdsDemodulator_.process(composite_.data(), composite_.size(), bits_);
    for (std::uint8_t bit : bits_) blocks_.push(bit);
}

}  // namespace tessaro::fmr
