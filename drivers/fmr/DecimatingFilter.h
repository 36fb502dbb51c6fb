// A low-pass FIR filter with real taps that decimates complex samples by an integer
// factor, computing only the outputs it keeps. The input is split into its decimation
// phases as it arrives and the taps run over a run of outputs at once, four at a time, so
// the inner loop is a plain multiply-add over consecutive floats that the compiler
// vectorises and the run's sums are read and written once for every four taps; taps that
// are zero (every other tap of a half-band filter) cost nothing.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace tessaro::fmr {

// Kaiser-window low-pass taps: flat to `passHz`, `stopbandDb` down from `stopHz` at
// `rate`, unit gain at 0 Hz; an odd count. A stop band mirroring the pass band about a
// quarter of the rate gives a half-band filter (its even taps off the centre are zero).
std::vector<float> kaiserLowpass(double passHz, double stopHz, double rate, double stopbandDb);

class DecimatingFilter {
public:
    DecimatingFilter(std::vector<float> taps, unsigned decimation);

    unsigned decimation() const { return decimation_; }
    void reset();
    // Appends one output for every `decimation` inputs (inputs short of that wait for the
    // next call).
    void process(const std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out);

private:
    // A tap that is not zero, and where it reads: its phase, and its row relative to the
    // output's.
    struct Tap {
        float value;
        std::size_t phase;
        long shift;
    };

    std::vector<Tap> taps_;
    unsigned decimation_;
    std::size_t historyRows_;  // rows of every phase kept from the last call
    // Phase p, row q: input q * decimation + p (the history's rows first).
    std::vector<std::vector<std::complex<float>>> phases_;
    std::vector<std::complex<float>> pending_;  // inputs short of a whole row
    std::vector<float> sums_;
};

}  // namespace tessaro::fmr
