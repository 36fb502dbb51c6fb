// An IQ recording as a source: interleaved I/Q samples (cu8 as rtl_sdr writes them, cs16
// or cf32), played in a loop and paced by the steady clock at the recording's rate. The
// pace can be turned off for tools that want the samples as fast as they come.
#pragma once

#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/IqSource.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tessaro::fmr {

class IqFileSource final : public IqSource {
public:
    // Null with the reason when the file cannot be used (not a regular file, empty, ...).
    static std::unique_ptr<IqFileSource> open(const std::filesystem::path& file, IqFormat format, double rate,
                                              double centreHz, bool paced, std::string* error);
    ~IqFileSource() override;

    double rate() const override { return rate_; }
    double centreHz() const override { return centreHz_; }
    bool retunable() const override { return false; }
    bool read(std::complex<float>* out, std::size_t n) override;
    std::string error() const override { return error_; }

private:
    IqFileSource(int fd, IqFormat format, double rate, double centreHz, bool paced);
    bool readRaw(std::size_t bytes);

    int fd_;
    IqFormat format_;
    double rate_;
    double centreHz_;
    bool paced_;
    std::size_t sampleBytes_;
    std::vector<std::uint8_t> raw_;
    std::chrono::steady_clock::time_point due_{};
    std::string error_;
};

std::size_t bytesPerSample(IqFormat format);

}  // namespace tessaro::fmr
