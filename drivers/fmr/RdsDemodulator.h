// RDS bits from the composite signal: the 57 kHz subcarrier mixed to 0 Hz, decimated at
// once (one filter keeps its +-2.6 kHz and takes the rate down to just above 19 kHz, so the
// library's resampler only runs at the low rate) and resampled to 16 samples a bit
// (19 kHz), its carrier phase tracked by a Costas loop (the subcarrier
// is BPSK with a suppressed carrier), the biphase symbols matched-filtered and sampled at
// the phase of the bit clock that carries the most energy (moving a sample at a time), and the differential coding
// undone. The bits go to an RdsBlockSync.
#pragma once

#include "drivers/fmr/DecimatingFilter.h"
#include "drivers/fmr/Liquid.h"
#include "drivers/fmr/Mixer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro::fmr {

class RdsDemodulator {
public:
    explicit RdsDemodulator(double compositeRate);
    void reset();
    // Appends the decoded data bits (0/1) to `bits`.
    void process(const float* composite, std::size_t n, std::vector<std::uint8_t>& bits);

private:
    static constexpr unsigned kSamplesPerBit = 16;
    double rate_;
    Mixer subcarrier_;
    DecimatingFilter decimator_;
    liquid::ComplexResampler resampler_;
    liquid::FirFilter lowpass_;
    std::vector<std::complex<float>> mixed_, decimated_, resampled_;
    // Costas loop
    float phase_ = 0, frequency_ = 0, power_ = 1e-6f;
    // Matched filter: the last 16 samples of the real part, and the two half sums.
    std::array<float, kSamplesPerBit> history_{};
    unsigned at_ = 0;
    // Bit clock: energy per sample phase, samples to the next bit, and the last symbol.
    std::array<float, kSamplesPerBit> energy_{};
    unsigned clock_ = 0;
    int untilBit_ = kSamplesPerBit;
    int lastSymbol_ = 0;
};

}  // namespace tessaro::fmr
