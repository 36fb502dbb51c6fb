// A recording heard by a receiver tuned elsewhere, for test servers and devices that play
// an IQ file to a client that retunes: the recording is the air around its own centre; a
// receiver centred elsewhere hears the part of it that falls in its band, moved to where
// it lies from the receiver's centre, and only the air's noise where the recording has
// nothing (no station wraps round the band's edge). The receiver's rate is the
// recording's.
#pragma once

#include <complex>
#include <cstddef>
#include <random>
#include <vector>

namespace tessaro::testing {

class ShiftedAir {
public:
    ShiftedAir(std::vector<std::complex<float>> recording, double rate, double recordedCentreHz, double noiseRms);

    // The receiver's centre (the frequency it asked for, after its crystal's error).
    void tune(double centreHz);
    // The next `n` samples the receiver hears; the recording plays in a loop.
    void next(std::complex<float>* out, std::size_t n);

private:
    std::vector<std::complex<float>> recording_;
    double rate_;
    double recordedCentre_;
    std::size_t at_ = 0;
    bool silent_ = false;  // nothing of the recording is in the band
    bool direct_ = true;   // the receiver is on the recording's centre
    std::vector<float> taps_;
    std::vector<std::complex<float>> history_;  // twice the taps, written twice
    std::size_t historyAt_ = 0;
    std::complex<double> toBand_{1, 0}, toBandStep_{1, 0};    // the recording's part to 0 Hz
    std::complex<double> toPlace_{1, 0}, toPlaceStep_{1, 0};  // and from there to its place
    std::size_t sinceNormalise_ = 0;
    std::mt19937 random_{7};
    std::normal_distribution<float> noise_;
};

}  // namespace tessaro::testing
