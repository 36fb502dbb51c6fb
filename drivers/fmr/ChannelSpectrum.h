// The signal strength of every channel of an IQ band, from its averaged power spectrum:
// the channel's power over +-75 kHz against the noise floor of the band, in dB (the
// 0..100 scale of GET_RSSI). A channel counts only when a station is centred on it: the
// power within +-60 kHz outweighs that of 60-100 kHz and its centre of mass lies within
// 4 kHz of where the band's carriers sit, as a chip's AFC would see it; a channel beside a
// station reads at most 5.
//
// Where the carriers sit: a stick's crystal is off by up to 100 ppm (10 kHz at 100 MHz),
// which moves every station of the band by the same part of its frequency. Each snapshot
// measures it from the stations themselves: the centres of mass of the clear stations on
// the 50 kHz grid (every broadcast raster is one of its multiples, and 100 ppm stays well
// inside half of it), their median as parts per million.
#pragma once

#include "drivers/fmr/Liquid.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace tessaro::fmr {

class ChannelSpectrum {
public:
    ChannelSpectrum(double iqRate, double centreHz);

    // Feeds IQ samples into the running average.
    void write(const std::complex<float>* iq, std::size_t n);
    // Transforms averaged since the last snapshot.
    unsigned long long transforms() const;
    // Takes the average so far as the band's spectrum and starts a new one.
    void snapshot();
    bool ready() const { return !psd_.empty(); }
    void setCentre(double centreHz);
    double centreHz() const { return centreHz_; }

    // Whether the channel lies inside the band with room for its measurement window.
    bool covers(double frequencyHz) const;
    // Signal strength 0..100 of the channel; 0 outside the band or before a snapshot.
    int signalAt(double frequencyHz) const;
    // The band's carriers are this far (parts per million) above their channels; 0 until
    // a snapshot shows a clear station.
    double offsetPpm() const { return offsetPpm_; }

private:
    double rate_;
    double centreHz_;
    unsigned size_;
    liquid::Periodogram periodogram_;
    std::vector<float> psd_;  // linear power per bin, lowest frequency first
    float floor_ = 0;
    double offsetPpm_ = 0;

    struct Reading {
        int signal = 0;       // dB above the floor, 0..100
        bool clear = false;   // the core outweighs the skirts
        double centre = 0;    // centre of mass from the channel (Hz)
    };
    Reading read(double frequencyHz) const;
    void measureOffset();
};

}  // namespace tessaro::fmr
