/*
 * Runs one block of IQ samples through channel filter and FM demodulator, then takes both the
 * audio and the RDS bits from the same composite signal. The stages hold state between blocks,
 * while the member buffers are scratch space refilled on each call.
 */
#include "drivers/fmr/FmReception.h"

namespace tessaro::fmr {
namespace {

constexpr double kDeviationHz = 75000;

}  // namespace

// ddc_ has to be declared before the stages that ask for its output rate, since members are
// initialised in declaration order.
FmReception::FmReception(double iqRate, double audioRate)
    : ddc_(iqRate),
      discriminator_(freqdem_create(static_cast<float>(kDeviationHz / ddc_.outputRate()))),
      stereo_(ddc_.outputRate(), audioRate),
      rdsDemodulator_(ddc_.outputRate()),
      blocks_([this](const RdsBlock& block) { rds_.push(block); }) {}

// Each stage is reset, so neither filter history nor RDS data of the old channel leaks into the
// new one.
void FmReception::tune(double offsetHz) {
    ddc_.setOffset(offsetHz);
    ddc_.reset();
    freqdem_reset(discriminator_.get());
    stereo_.reset();
    rdsDemodulator_.reset();
    blocks_.reset();
    rds_.reset();
}

void FmReception::process(std::complex<float>* iq, std::size_t n, std::vector<float>& audio) {
    channel_.clear();
    ddc_.process(iq, n, channel_);
    composite_.resize(channel_.size());
    if (!channel_.empty())
        freqdem_demodulate_block(discriminator_.get(), channel_.data(), static_cast<unsigned>(channel_.size()),
                                 composite_.data());
    stereo_.process(composite_.data(), composite_.size(), audio);
    bits_.clear();
    rdsDemodulator_.process(composite_.data(), composite_.size(), bits_);
    for (std::uint8_t bit : bits_) blocks_.push(bit);
}

}  // namespace tessaro::fmr
