// Where an SDR back-end's IQ comes from: a live stick or a recording. read() blocks at the
// source's own pace (a stick delivers at its sample rate; a recording is paced to match),
// so the receiver thread runs in real time.
#pragma once

#include <complex>
#include <cstddef>
#include <string>

namespace tessaro::fmr {

class IqSource {
public:
    virtual ~IqSource() = default;
    virtual double rate() const = 0;
    virtual double centreHz() const = 0;
    // Whether setCentre can move the band (a stick can; a recording cannot).
    virtual bool retunable() const = 0;
    virtual bool setCentre(double hz) {
        (void)hz;
        return false;
    }
    // Exactly `n` samples; false when the source failed (error() says why).
    virtual bool read(std::complex<float>* out, std::size_t n) = 0;
    virtual std::string error() const = 0;
    // Something wrong that does not stop the samples (a server sending faster than the
    // rate); empty when all is well.
    virtual std::string notice() const { return {}; }
};

}  // namespace tessaro::fmr
