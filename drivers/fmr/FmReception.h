// Wide-band FM reception of one channel of an IQ band: down-converter and channel filter,
// discriminator, stereo decoder and RDS, one block of IQ at a time. Not thread-safe: one
// thread (the receiver's) drives it.
//
// Carrier tracking: a carrier off its channel (a stick's crystal 100 ppm off puts it 10 kHz
// away) shows as the mean of the discriminator's output; each block moves the mixer by a
// part of it, so the carrier is held at 0 Hz in the channel filter.
#pragma once

#include "drivers/fmr/DownConverter.h"
#include "drivers/fmr/FmDiscriminator.h"
#include "drivers/fmr/Liquid.h"
#include "drivers/fmr/RdsBlockSync.h"
#include "drivers/fmr/RdsDecoder.h"
#include "drivers/fmr/RdsDemodulator.h"
#include "drivers/fmr/StereoDecoder.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace tessaro::fmr {

class FmReception {
public:
    FmReception(double iqRate, double audioRate);

    // Tunes to a channel `offsetHz` from the IQ centre, its carrier expected `carrierHz`
    // above it; forgets the RDS of the last one.
    void tune(double offsetHz, double carrierHz = 0);
    // How far above its channel the carrier was found.
    double carrierOffsetHz() const { return carrier_; }
    void setDeemphasis(double microseconds) { stereo_.setDeemphasis(microseconds); }
    void setStereoAllowed(bool allowed) { stereo_.setStereoAllowed(allowed); }

    // Takes `n` IQ samples (overwritten: the mixer works in place) and appends interleaved
    // left/right audio samples to `audio`.
    void process(std::complex<float>* iq, std::size_t n, std::vector<float>& audio);

    bool stereo() const { return stereo_.stereo(); }
    float pilotLevel() const { return stereo_.pilotLevel(); }
    const RdsDecoder& rds() const { return rds_; }
    bool rdsSynchronised() const { return blocks_.synchronised(); }
    const RdsBlockSync& rdsBlocks() const { return blocks_; }

private:
    DownConverter ddc_;
    FmDiscriminator discriminator_;
    StereoDecoder stereo_;
    RdsDemodulator rdsDemodulator_;
    RdsDecoder rds_;
    RdsBlockSync blocks_;
    std::vector<std::complex<float>> channel_;
    std::vector<float> composite_;
    std::vector<std::uint8_t> bits_;
    double channelHz_ = 0;  // the channel's offset from the IQ centre
    double carrier_ = 0;    // the carrier's offset from the channel, as tracked
};

}  // namespace tessaro::fmr
