// A low-pass FIR filter with real taps that decimates complex samples by an integer
// factor, computing only the outputs it keeps. The input is split into its decimation
// phases and every tap runs over a run of outputs at once, so the inner loop is a plain
// multiply-add over consecutive floats that the compiler vectorises; taps that are zero
// (every other tap of a half-band filter) cost nothing.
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
    std::vector<float> taps_;
    unsigned decimation_;
    std::size_t history_;                     // inputs kept from the last call, a multiple of the decimation
    std::vector<std::complex<float>> input_;  // history, then the new inputs
    std::vector<std::vector<std::complex<float>>> phases_;
    std::vector<float> sums_;
};

}  // namespace tessaro::fmr
