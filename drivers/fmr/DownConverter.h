// The digital down-converter: moves one channel of the IQ band to 0 Hz and low-passes and
// decimates it to the composite rate (about 256 kHz, enough for the +-100 kHz of a
// station's spectrum without aliasing a neighbour 200 kHz away into it).
#pragma once

#include "drivers/fmr/Liquid.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace tessaro::fmr {

class DownConverter {
public:
    explicit DownConverter(double inputRate);

    double outputRate() const { return inputRate_ / decimation_; }
    unsigned decimation() const { return decimation_; }
    // The channel's offset from the IQ centre.
    void setOffset(double hz);
    void reset();
    // Takes `n` input samples (the mixer runs in place on them); appends n / decimation
    // samples to `out`.
    void process(std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out);

private:
    double inputRate_;
    unsigned decimation_;
    liquid::Nco mixer_;
    liquid::FirDecimator filter_;
    std::vector<std::complex<float>> pending_;  // input short of a whole decimation
};

}  // namespace tessaro::fmr
