/*
 * Designs a Kaiser-windowed low-pass and runs such taps over complex samples, giving one output
 * for every decimation_ inputs. Between calls input_ holds history_ old samples followed by those
 * too few for another output, so a stream may be cut into blocks of any size without changing the
 * result.
 */
#include "drivers/fmr/DecimatingFilter.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr std::size_t kRun = 512;  // outputs summed at once: their sums stay in the L1 cache

// Sums the power series of the Bessel function I0: each term is the one before times (x / 2k)
// squared, until it no longer matters to the sum.
double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

std::vector<float> kaiserLowpass(double passHz, double stopHz, double rate, double stopbandDb) {
    const double transition = (stopHz - passHz) / rate;
    auto count = static_cast<long>(std::ceil((stopbandDb - 8) / (2.285 * 2 * M_PI * transition)));
    count = std::max(3L, count | 1L);
    // A half-band filter has 4k+3 taps, so that its outermost ones are not the zeros.
    const double cutoff = (passHz + stopHz) / 2 / rate;
    const bool halfBand = std::abs(cutoff - 0.25) < 1e-9;
    // With passHz 0.2, stopHz 0.3, rate 1 and 60 dB the estimate is 37 taps, whose ends lie 18
    // from the centre, an even distance and so zero. 39 taps put them at 19.
    if (halfBand && count % 4 == 1) count += 2;
    const double beta = stopbandDb > 50 ? 0.1102 * (stopbandDb - 8.7)
                                        : 0.5842 * std::pow(stopbandDb - 21, 0.4) + 0.07886 * (stopbandDb - 21);
    const long centre = count / 2;
    std::vector<double> h(static_cast<std::size_t>(count));
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i - centre);
        const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * t) / (M_PI * t);
        const double r = t / static_cast<double>(centre);
        double value = sinc * besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(beta);
        // The sine is zero here but for rounding; an exact 0 lets process() skip the tap.
        if (halfBand && i != centre && (i - centre) % 2 == 0) value = 0;
        h[static_cast<std::size_t>(i)] = value;
        sum += value;
    }
    std::vector<float> taps(h.size());
    // Dividing by the sum gives a gain of 1 at 0 Hz.
    for (std::size_t i = 0; i < h.size(); ++i) taps[i] = static_cast<float>(h[i] / sum);
    return taps;
}

DecimatingFilter::DecimatingFilter(std::vector<float> taps, unsigned decimation)
    : taps_(std::move(taps)), decimation_(std::max(1u, decimation)), phases_(decimation_) {
    const std::size_t d = decimation_;
    const std::size_t reach = taps_.size() > d ? taps_.size() - d : 0;
    // Rounded up to whole groups of d, so that input_[0] is in phase 0 and the oldest tap stays
    // inside the buffer: 39 taps with d = 2 reach back 37 samples and keep 38.
    history_ = (reach + d - 1) / d * d;
    reset();
}

// Zeros stand in for the samples before the start, and any waiting remainder is dropped.
void DecimatingFilter::reset() { input_.assign(history_, {}); }

void DecimatingFilter::process(const std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out) {
    input_.insert(input_.end(), in, in + n);
    const std::size_t d = decimation_;
    const std::size_t count = (input_.size() - history_) / d;
    if (count == 0) return;
    // Output m is the sum over taps t of taps[t] * input[history + m*d + d-1 - t]. With
    // the input split into its d phases, each tap reads one phase at a fixed offset.
    const std::size_t rows = history_ / d + count;
    for (std::size_t p = 0; p < d; ++p) {
        auto& phase = phases_[p];
        phase.resize(rows);
        for (std::size_t q = 0; q < rows; ++q) phase[q] = input_[q * d + p];
    }
    const std::size_t first = out.size();
    out.resize(first + count);
    for (std::size_t run = 0; run < count; run += kRun) {
        const std::size_t outputs = std::min(kRun, count - run);
        sums_.assign(2 * outputs, 0.0f);
        float* sums = sums_.data();
        for (std::size_t t = 0; t < taps_.size(); ++t) {
            const float tap = taps_[t];
            if (tap == 0.0f) continue;
            const long s = static_cast<long>(d) - 1 - static_cast<long>(t);
            const long dl = static_cast<long>(d);
            // % keeps the sign of a negative s, so d is added to get a phase in 0..d-1. For d = 2
            // and t = 2, s is -1, p is 1 and shift is -1: phase 1, one row earlier.
            const long p = ((s % dl) + dl) % dl;
            const long shift = (s - p) / dl;
            const auto row = static_cast<long>(history_ / d + run) + shift;
            // Real taps: the real and imaginary parts are filtered alike, as plain floats.
            const float* from = reinterpret_cast<const float*>(phases_[static_cast<std::size_t>(p)].data() + row);
            for (std::size_t j = 0; j < 2 * outputs; ++j) sums[j] += tap * from[j];
        }
        for (std::size_t m = 0; m < outputs; ++m) out[first + run + m] = {sums[2 * m], sums[2 * m + 1]};
    }
    // Drops only the inputs used up, leaving the next call's history and fewer than d waiting
    // samples.
    input_.erase(input_.begin(), input_.begin() + static_cast<long>(count * d));
}

}  // namespace tessaro::fmr
