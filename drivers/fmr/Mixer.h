// A complex oscillator that moves a signal down (or up) in frequency: the samples are
// multiplied by exp(j * phase), the phase turning by a fixed step a sample. The phasor is
// turned by multiplication in four independent lanes and set afresh from the exact phase
// every run, so the float rounding never adds up and the loop vectorises.
#pragma once

#include <complex>
#include <cstddef>

namespace tessaro::fmr {

class Mixer {
public:
    // The phase step a sample (radians); the phase runs on across a change.
    void setStep(double radians) { step_ = radians; }
    void reset() { phase_ = 0; }
    // In place.
    void mix(std::complex<float>* samples, std::size_t n);
    // A real signal into complex samples.
    void mix(const float* in, std::complex<float>* out, std::size_t n);

private:
    template <typename In>
    void run(const In* in, std::complex<float>* out, std::size_t n);

    double step_ = 0;
    double phase_ = 0;  // of the next sample
};

}  // namespace tessaro::fmr
