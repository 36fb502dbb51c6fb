// From the composite signal (the discriminator's output, 1.0 = 75 kHz deviation) to the
// sound: the 19 kHz pilot locked by a PLL, the difference signal taken from the 38 kHz
// subcarrier at twice the pilot's phase, left and right resampled to the audio rate and
// de-emphasised (50 us, 75 us in the USA). Without a pilot (or with stereo off) both
// sides get the sum signal.
#pragma once

#include "drivers/fmr/Liquid.h"

#include <cstddef>
#include <vector>

namespace tessaro::fmr {

class StereoDecoder {
public:
    StereoDecoder(double compositeRate, double audioRate);

    void setDeemphasis(double microseconds);
    void setStereoAllowed(bool allowed) { stereoAllowed_ = allowed; }
    void reset();

    // Appends interleaved left/right samples (1.0 = a full-deviation tone) to `out`.
    void process(const float* composite, std::size_t n, std::vector<float>& out);

    // Pilot amplitude (0.1 for the usual 10 % injection) and whether stereo is decoded.
    float pilotLevel() const { return pilotLevel_; }
    bool stereo() const { return stereo_; }

private:
    double rate_;
    double audioRate_;
    double phase_ = 0, frequency_ = 0;  // the pilot PLL
    float pilotI_ = 0, pilotQ_ = 0;    // the pilot mixed to 0 Hz, low-passed
    float pilotI2_ = 0, pilotQ2_ = 0;
    float pilotLevel_ = 0;
    bool stereo_ = false;
    bool stereoAllowed_ = true;
    float differenceGain_;  // the subcarrier's demodulation gain, with the discriminator's loss undone
    liquid::RealResampler sum_;
    liquid::RealResampler difference_;
    std::vector<float> sumIn_, differenceIn_, sumOut_, differenceOut_;
    // De-emphasis, one first-order section per side.
    float deB_ = 1, deA_ = 0;
    float leftX_ = 0, leftY_ = 0, rightX_ = 0, rightY_ = 0;
};

}  // namespace tessaro::fmr
