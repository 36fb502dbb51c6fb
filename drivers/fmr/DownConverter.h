// The digital down-converter: moves one channel of the IQ band to 0 Hz and low-passes and
// decimates it to the composite rate (about 256 kHz, enough for the +-100 kHz of a
// station's spectrum without aliasing a neighbour 200 kHz away into it). The decimation
// is done early and cheaply: half-band stages while the rate stays at least twice the
// composite rate, then one filter that shapes the channel and takes the rest.
#pragma once

#include "drivers/fmr/DecimatingFilter.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace tessaro::fmr {

class DownConverter {
public:
    explicit DownConverter(double inputRate);

    double outputRate() const { return inputRate_ / decimation_; }
    unsigned decimation() const { return decimation_; }
    // The channel's offset from the IQ centre; the mixer's phase runs on across a change.
    void setOffset(double hz);
    void reset();
    // Takes `n` input samples (the mixer runs in place on them); appends n / decimation
    // samples to `out`.
    void process(std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out);

private:
    void mix(std::complex<float>* in, std::size_t n);

    double inputRate_;
    unsigned decimation_ = 1;
    double step_ = 0;   // mixer phase per sample (radians)
    double phase_ = 0;  // mixer phase of the next sample
    std::vector<DecimatingFilter> stages_;
    std::vector<std::complex<float>> between_[2];
};

}  // namespace tessaro::fmr
