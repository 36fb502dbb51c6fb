/*
 * Turns each complex sample into the scaled phase step from the sample before it; the last sample
 * of a block is kept for the next.
 */
#include "drivers/fmr/FmDiscriminator.h"

#include <cmath>

namespace tessaro::fmr {
namespace {

// Divides the smaller magnitude by the larger so the polynomial sees only 0 to 1, then unfolds by
// octant: y = 1, x = -1 gives 0.785, then 3.142 - 0.785 = 2.356.
inline float angle(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float high = ax > ay ? ax : ay, low = ax > ay ? ay : ax;
    // The tiny addend avoids 0 / 0, so a zero product, as after reset, gives angle 0.
    const float a = low / (high + 1e-30f);
    const float s = a * a;
    float r = ((((0.0208351f * s - 0.085133f) * s + 0.180141f) * s - 0.3302995f) * s + 0.999866f) * a;
    r = ay > ax ? 1.57079637f - r : r;
    r = x < 0 ? 3.14159274f - r : r;
    return y < 0 ? -r : r;
}

}  // namespace

void FmDiscriminator::process(const std::complex<float>* in, std::size_t n, float* out) {
    if (n == 0) return;
    const auto turn = [](std::complex<float> now, std::complex<float> before) {
        // now * conj(before)
        return std::complex<float>(now.real() * before.real() + now.imag() * before.imag(),
                                   now.imag() * before.real() - now.real() * before.imag());
    };
    const std::complex<float> first = turn(in[0], last_);
    out[0] = angle(first.imag(), first.real()) * scale_;
    for (std::size_t i = 1; i < n; ++i) {
        const float re = in[i].real() * in[i - 1].real() + in[i].imag() * in[i - 1].imag();
        const float im = in[i].imag() * in[i - 1].real() - in[i].real() * in[i - 1].imag();
        out[i] = angle(im, re) * scale_;
    }
    last_ = in[n - 1];
}

}  // namespace tessaro::fmr
