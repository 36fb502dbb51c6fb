// The FM discriminator: the phase turned from one sample to the next (the angle of
// x[n] * conj(x[n-1])), scaled so 1.0 is the full 75 kHz deviation. The angle comes from a
// polynomial good to about 1e-5 rad (100 dB below a full-deviation tone), without the
// library's branchy atan2, so the loop vectorises.
#pragma once

#include <complex>
#include <cstddef>

namespace tessaro::fmr {

class FmDiscriminator {
public:
    FmDiscriminator(double rate, double deviationHz) : scale_(static_cast<float>(rate / (2 * M_PI * deviationHz))) {}
    void reset() { last_ = {}; }
    void process(const std::complex<float>* in, std::size_t n, float* out);

private:
    float scale_;
    std::complex<float> last_{};
};

}  // namespace tessaro::fmr
