// A stick on another machine, shared by an rtl_tcp server: the server greets with a 12-byte
// header ("RTL0", tuner type, gain count), takes 5-byte commands (a code and a big-endian
// 32-bit value: centre frequency, sample rate, gain mode, gain, frequency correction) and
// streams the stick's samples as cu8.
//
// Threads: a network thread of the source's own does every socket call (resolving the host
// included), so the receiver thread never waits on the network for longer than the
// bounds below: open() waits at most kOpenWait for the connection, read() takes samples
// the network thread has put aside, paced at the rate, and a retune is a queued command.
// A server that goes away, stalls or sends a wrong header makes read() (or open()) fail
// with the reason; the SDR back-end then reopens on its own, which reconnects.
#pragma once

#include "drivers/fmr/IqSource.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::fmr {

class RtlTcpLink;

class RtlTcpSource final : public IqSource {
public:
    static constexpr auto kOpenWait = std::chrono::milliseconds(1500);

    // Null with the reason when the server cannot be reached within kOpenWait or is not an
    // rtl_tcp server. `address` is HOST:PORT.
    static std::unique_ptr<RtlTcpSource> open(const std::string& address, std::uint32_t rate, int ppm,
                                              double centreHz, std::string* error);
    ~RtlTcpSource() override;

    double rate() const override { return rate_; }
    double centreHz() const override { return centreHz_; }
    bool retunable() const override { return true; }
    bool setCentre(double hz) override;
    bool read(std::complex<float>* out, std::size_t n) override;
    std::string error() const override { return error_; }
    std::string notice() const override { return notice_; }

private:
    RtlTcpSource(std::unique_ptr<RtlTcpLink> link, std::string address, std::uint32_t rate, double centreHz);
    void checkPace(std::chrono::steady_clock::time_point now);

    std::unique_ptr<RtlTcpLink> link_;
    std::string address_;
    std::uint32_t rate_;
    double centreHz_;
    std::vector<std::uint8_t> raw_;
    std::chrono::steady_clock::time_point due_{};
    // The server's own pace, measured over a few seconds of what it sent.
    std::chrono::steady_clock::time_point paceSince_{};
    std::uint64_t paceBytes_ = 0;
    std::string error_;
    std::string notice_;
};

}  // namespace tessaro::fmr
