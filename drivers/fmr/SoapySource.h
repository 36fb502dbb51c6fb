// Any SDR family SoapySDR has a module for (Airspy, HackRF, LimeSDR, bladeRF, SDRplay,
// RTL-SDR, ...): the device its arguments find ("driver=airspy", empty for the first one),
// at the rate it offers nearest to the one asked for, its own gain control where it has
// one, and the crystal's correction either by the device or by moving the frequency asked
// for. Read on the receiver thread with a bounded timeout per call; a device that keeps
// failing its reads for a second makes read() fail, and the SDR back-end reopens it.
#pragma once

#include "drivers/fmr/IqSource.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SoapySDR {
class Device;
class Stream;
}  // namespace SoapySDR

namespace tessaro::fmr {

class SoapySource final : public IqSource {
public:
    // Null with the reason when no device matches or it cannot be set up.
    static std::unique_ptr<SoapySource> open(const std::string& args, std::uint32_t rate, int ppm, double centreHz,
                                             std::string* error);
    ~SoapySource() override;

    double rate() const override { return rate_; }
    double centreHz() const override { return centreHz_; }
    bool retunable() const override { return true; }
    bool setCentre(double hz) override;
    bool read(std::complex<float>* out, std::size_t n) override;
    std::string error() const override { return error_; }

private:
    SoapySource(SoapySDR::Device* device, SoapySDR::Stream* stream, std::string who, double rate, double centreHz,
                double tuningFactor);

    SoapySDR::Device* device_;
    SoapySDR::Stream* stream_;
    std::string who_;
    double rate_;
    double centreHz_;
    double tuningFactor_;  // frequency asked of the device per frequency wanted (ppm without device support)
    std::size_t skip_ = 0;  // samples to drop after a retune while the tuner settles
    std::string error_;
};

// The rate to ask of a device that offers `ranges` (min, max; a single rate has min ==
// max): `wanted` when offered, else the offered rate nearest to it that our reception
// takes; 0 when none is.
double chooseRate(const std::vector<std::pair<double, double>>& ranges, double wanted);

}  // namespace tessaro::fmr
