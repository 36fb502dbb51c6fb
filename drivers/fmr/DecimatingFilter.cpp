#include "drivers/fmr/DecimatingFilter.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr std::size_t kRun = 512;  // outputs summed at once: their sums stay in the L1 cache

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

std::vector<double> windowedSinc(long count, double cutoff, double beta, bool halfBand) {
    const long centre = count / 2;
    std::vector<double> h(static_cast<std::size_t>(count));
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i - centre);
        const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * t) / (M_PI * t);
        const double r = t / static_cast<double>(centre);
        double value = sinc * besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(beta);
        if (halfBand && i != centre && (i - centre) % 2 == 0) value = 0;
        h[static_cast<std::size_t>(i)] = value;
        sum += value;
    }
    for (double& value : h) value /= sum;
    return h;
}

// The largest gain from `stop` (a part of the rate) to half the rate, on a grid finer
// than the response's ripples.
double stopBandGain(const std::vector<double>& h, double stop) {
    const std::size_t points = 16 * h.size() + 64;
    double worst = 0;
    for (std::size_t k = 0; k <= points; ++k) {
        const double f = stop + (0.5 - stop) * static_cast<double>(k) / static_cast<double>(points);
        const std::complex<double> turn = std::polar(1.0, -2 * M_PI * f);
        std::complex<double> sum = 0;
        for (auto i = h.rbegin(); i != h.rend(); ++i) sum = sum * turn + *i;  // Horner's rule
        worst = std::max(worst, std::abs(sum));
    }
    return worst;
}

}  // namespace

std::vector<float> kaiserLowpass(double passHz, double stopHz, double rate, double stopbandDb) {
    const double transition = (stopHz - passHz) / rate;
    // Kaiser's estimate of the order (the taps are one more), which can fall a few dB
    // short: taps are added until the stop band is as deep as asked.
    auto count = static_cast<long>(std::ceil((stopbandDb - 8) / (2.285 * 2 * M_PI * transition))) + 1;
    count = std::max(3L, count | 1L);
    // A half-band filter has 4k+3 taps, so that its outermost ones are not the zeros.
    const double cutoff = (passHz + stopHz) / 2 / rate;
    const bool halfBand = std::abs(cutoff - 0.25) < 1e-9;
    if (halfBand && count % 4 == 1) count += 2;
    const double beta = stopbandDb > 50 ? 0.1102 * (stopbandDb - 8.7)
                                        : 0.5842 * std::pow(stopbandDb - 21, 0.4) + 0.07886 * (stopbandDb - 21);
    const double floor = std::pow(10.0, -stopbandDb / 20);
    auto h = windowedSinc(count, cutoff, beta, halfBand);
    for (int more = 0; more < 32 && stopBandGain(h, stopHz / rate) > floor; ++more) {
        count += halfBand ? 4 : 2;
        h = windowedSinc(count, cutoff, beta, halfBand);
    }
    return std::vector<float>(h.begin(), h.end());
}

DecimatingFilter::DecimatingFilter(std::vector<float> taps, unsigned decimation)
    : decimation_(std::max(1u, decimation)), phases_(decimation_) {
    // Output m is the sum over taps t of taps[t] * input[m*d + d-1 - t] (counting from the
    // first new input): tap t reads phase (d-1-t) mod d, a fixed number of rows before the
    // output's.
    const long d = decimation_;
    long deepest = 0;
    for (std::size_t t = 0; t < taps.size(); ++t) {
        const long s = d - 1 - static_cast<long>(t);
        const long p = ((s % d) + d) % d;
        const long shift = (s - p) / d;
        deepest = std::min(deepest, shift);
        if (taps[t] != 0.0f) taps_.push_back({taps[t], static_cast<std::size_t>(p), shift});
    }
    historyRows_ = static_cast<std::size_t>(-deepest);
    reset();
}

void DecimatingFilter::reset() {
    for (auto& phase : phases_) phase.assign(historyRows_, {});
    pending_.clear();
}

void DecimatingFilter::process(const std::complex<float>* in, std::size_t n, std::vector<std::complex<float>>& out) {
    const std::size_t d = decimation_;
    const std::size_t waiting = pending_.size();
    const std::size_t count = (waiting + n) / d;
    if (count == 0) {
        pending_.insert(pending_.end(), in, in + n);
        return;
    }
    // The new rows: the inputs that waited, then these.
    const std::size_t rows = historyRows_ + count;
    for (std::size_t p = 0; p < d; ++p) {
        auto& phase = phases_[p];
        if (phase.size() < rows) phase.resize(rows);  // kept at its largest: no zeroing a call
        std::complex<float>* to = phase.data() + historyRows_;
        std::size_t q = 0;
        for (; q < count && q * d + p < waiting; ++q) to[q] = pending_[q * d + p];
        if (q == count) continue;
        const std::complex<float>* from = in + (q * d + p - waiting);
        if (d == 1) {
            std::copy(from, from + (count - q), to + q);
        } else {
            for (std::size_t k = 0; q < count; ++q, ++k) to[q] = from[k * d];
        }
    }
    const std::size_t used = count * d - waiting;
    pending_.assign(in + used, in + n);

    out.reserve(out.size() + count);
    for (std::size_t run = 0; run < count; run += kRun) {
        const std::size_t outputs = std::min(kRun, count - run);
        const std::size_t floats = 2 * outputs;
        sums_.assign(floats, 0.0f);
        float* sums = sums_.data();
        // Real taps: the real and imaginary parts are filtered alike, as plain floats.
        const auto reads = [&](const Tap& tap) {
            const auto row = static_cast<long>(historyRows_ + run) + tap.shift;
            return reinterpret_cast<const float*>(phases_[tap.phase].data() + row);
        };
        std::size_t t = 0;
        for (; t + 4 <= taps_.size(); t += 4) {
            const float a = taps_[t].value, b = taps_[t + 1].value, c = taps_[t + 2].value, e = taps_[t + 3].value;
            const float *fa = reads(taps_[t]), *fb = reads(taps_[t + 1]), *fc = reads(taps_[t + 2]),
                        *fe = reads(taps_[t + 3]);
            for (std::size_t j = 0; j < floats; ++j) sums[j] += a * fa[j] + b * fb[j] + c * fc[j] + e * fe[j];
        }
        for (; t < taps_.size(); ++t) {
            const float a = taps_[t].value;
            const float* fa = reads(taps_[t]);
            for (std::size_t j = 0; j < floats; ++j) sums[j] += a * fa[j];
        }
        for (std::size_t m = 0; m < outputs; ++m) out.emplace_back(sums[2 * m], sums[2 * m + 1]);
    }
    // The rows the next call's first outputs reach back to.
    for (auto& phase : phases_)
        std::copy(phase.begin() + static_cast<long>(count), phase.begin() + static_cast<long>(rows), phase.begin());
}

}  // namespace tessaro::fmr
