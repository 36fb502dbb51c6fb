// A small rtl_tcp server for tests: it greets with the 12-byte header, obeys the client's
// centre frequency (and its frequency correction, against a crystal as far off as told)
// by playing a recording shifted to that centre, and sends cu8 at the rate's pace, or
// faster or slower, or misbehaves as told. One client at a time, on 127.0.0.1; it can go
// away and come back on the same port.
#pragma once

#include "tests/support/ShiftedAir.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessaro::testing {

struct RtlTcpServerPlan {
    enum class Fault { None, WrongHeader, CloseAtOnce, StopMidSample };
    Fault fault = Fault::None;
    double pace = 1.0;        // 2: twice the rate; 0.5: half of it
    double crystalPpm = 0;    // how far the emulated stick's crystal is off
};

class RtlTcpTestServer {
public:
    RtlTcpTestServer(std::vector<std::complex<float>> recording, double rate, double recordedCentreHz,
                     double noiseRms, RtlTcpServerPlan plan = {});
    ~RtlTcpTestServer();

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The server goes away (listening socket and client closed) and comes back.
    void stop();
    void start();

    // The commands clients sent, in order: code and value.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> commands() const;
    int connections() const { return connections_; }

private:
    void serve();
    void serveClient(int fd);

    std::vector<std::complex<float>> recording_;
    double rate_;
    double recordedCentre_;
    double noiseRms_;
    RtlTcpServerPlan plan_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex lock_;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> commands_;
};

}  // namespace tessaro::testing
