// A live RTL2832U stick through librtlsdr: 1.024 MS/s (a quarter of a core for our
// reception), the tuner's own gain control, read synchronously on the receiver thread.
// One process of the phone holds a stick at a time; the others find it busy.
#pragma once

#include "drivers/fmr/IqSource.h"

#include <cstdint>
#include <memory>
#include <vector>

struct rtlsdr_dev;

namespace tessaro::fmr {

class RtlSdrSource final : public IqSource {
public:
    static constexpr std::uint32_t kRate = 1024000;

    // Null with the reason when no such stick is plugged in or it cannot be set up.
    // `ppm`: the correction of the stick's crystal (librtlsdr corrects tuning and rate).
    static std::unique_ptr<RtlSdrSource> open(unsigned index, double centreHz, int ppm, std::string* error);
    ~RtlSdrSource() override;

    double rate() const override { return kRate; }
    double centreHz() const override { return centreHz_; }
    bool retunable() const override { return true; }
    bool setCentre(double hz) override;
    bool read(std::complex<float>* out, std::size_t n) override;
    std::string error() const override { return error_; }

private:
    RtlSdrSource(rtlsdr_dev* device, double centreHz) : device_(device), centreHz_(centreHz) {}

    rtlsdr_dev* device_;
    double centreHz_;
    std::vector<std::uint8_t> raw_;
    std::size_t rawAt_ = 0;  // samples of raw_ not handed out yet start here (bytes)
    std::size_t skip_ = 0;   // bytes to drop after a retune while the tuner settles
    std::string error_;
};

}  // namespace tessaro::fmr
