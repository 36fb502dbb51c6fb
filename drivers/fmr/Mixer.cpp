/*
 * Both mix() overloads share one template, and phase_ carries the oscillator from run to run and
 * from call to call.
 */
#include "drivers/fmr/Mixer.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr std::size_t kRun = 1024;  // the phasor is set from the exact phase this often
constexpr std::size_t kLanes = 4;

inline void product(std::complex<float> x, float pr, float pi, std::complex<float>& out) {
    out = {x.real() * pr - x.imag() * pi, x.real() * pi + x.imag() * pr};
}
inline void product(float x, float pr, float pi, std::complex<float>& out) { out = {x * pr, x * pi}; }

}  // namespace

template <typename In>
void Mixer::run(const In* in, std::complex<float>* out, std::size_t n) {
    const std::complex<float> turn(static_cast<float>(std::cos(step_)), static_cast<float>(std::sin(step_)));
    const float tr = static_cast<float>(std::cos(kLanes * step_)), ti = static_cast<float>(std::sin(kLanes * step_));
    for (std::size_t at = 0; at < n; at += kRun) {
        const std::size_t end = std::min(n, at + kRun);
        // Lane k holds the phasor of sample i + k; each turns by four steps.
        float pr[kLanes], pi[kLanes];
        std::complex<float> lane(static_cast<float>(std::cos(phase_)), static_cast<float>(std::sin(phase_)));
        // With a step of 0.1 from phase 0 the lanes start at 0, 0.1, 0.2 and 0.3, and next stand
        // at 0.4 to 0.7.
        for (std::size_t k = 0; k < kLanes; ++k) {
            pr[k] = lane.real();
            pi[k] = lane.imag();
            lane *= turn;
        }
        std::size_t i = at;
        for (; i + kLanes <= end; i += kLanes) {
            for (std::size_t k = 0; k < kLanes; ++k) {
                product(in[i + k], pr[k], pi[k], out[i + k]);
                const float nr = pr[k] * tr - pi[k] * ti;
                pi[k] = pr[k] * ti + pi[k] * tr;
                pr[k] = nr;
            }
        }
        // At most three samples are left, and lane 0 already holds the phasor of sample i.
        for (std::size_t k = 0; i < end; ++i, ++k) product(in[i], pr[k], pi[k], out[i]);
        // Advances by the samples really mixed; fmod keeps the phase small, so 1024 steps of 0.01
        // from 0 leave 10.24 - 6.28 = 3.96.
        phase_ = std::fmod(phase_ + step_ * static_cast<double>(end - at), 2 * M_PI);
    }
}

// Input and output may be the same array because product() takes its sample by value before
// writing.
void Mixer::mix(std::complex<float>* samples, std::size_t n) { run(samples, samples, n); }

void Mixer::mix(const float* in, std::complex<float>* out, std::size_t n) { run(in, out, n); }

}  // namespace tessaro::fmr
