/*
 * Serves a recording over TCP in the rtl_tcp format, from one thread that start() launches and
 * stop() joins. serve() accepts a client and stays in serveClient() until that client leaves or
 * the server stops; there each round takes the waiting commands, then sends one tick of samples. A
 * ShiftedAir made for the connection moves the recording to the centre asked for. The test's
 * thread shares the command list under lock_, and the stop flag and connection count as atomics.
 */
#include "tests/support/RtlTcpTestServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::testing {
namespace {

// Time covered by one block: at 240000 samples a second and pace 1 it holds 2400 samples, or 4800
// bytes.
constexpr auto kTick = std::chrono::milliseconds(10);

// Widened before shifting, as a first byte of 0x80 or more would not fit a signed int. 05 F5 E1 00
// gives 100000000.
std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void putBigEndian(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Sends all of it unless the client goes or the server stops.
bool sendAll(int fd, const std::uint8_t* data, std::size_t n, const std::atomic<bool>& stop) {
    while (n > 0 && !stop) {
        pollfd p{fd, POLLOUT, 0};
        // The short wait lets a stop be noticed while the client reads nothing.
        if (::poll(&p, 1, 50) <= 0) continue;
        // MSG_NOSIGNAL turns a vanished client into an error here instead of a SIGPIPE that would
        // end the test program.
        const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        data += sent;
        n -= static_cast<std::size_t>(sent);
    }
    // False also when a stop left bytes unsent.
    return n == 0;
}

}  // namespace

RtlTcpTestServer::RtlTcpTestServer(std::vector<std::complex<float>> recording, double rate, double recordedCentreHz,
                                   double noiseRms, RtlTcpServerPlan plan)
    : recording_(std::move(recording)), rate_(rate), recordedCentre_(recordedCentreHz), noiseRms_(noiseRms),
      plan_(plan) {
    start();
}

RtlTcpTestServer::~RtlTcpTestServer() { stop(); }

void RtlTcpTestServer::start() {
    if (thread_.joinable()) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Allows binding the same port again while connections from before a stop() still linger in
    // the kernel.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // 0 the first time, so the system picks a free port; later starts reuse the one read back
    // below, and address() stays valid across a stop() and start().
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error(std::string("test rtl_tcp server: ") + std::strerror(errno));
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Cleared before the thread starts, or serve() would end at once after an earlier stop().
    stop_ = false;
    thread_ = std::thread([this] { serve(); });
}

void RtlTcpTestServer::stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    // Joined before the listener is closed, so the thread cannot poll a descriptor that is gone.
    thread_.join();
    ::close(listener_);
    listener_ = -1;
}

std::vector<std::pair<std::uint8_t, std::uint32_t>> RtlTcpTestServer::commands() const {
    // The copy is made under the lock, as the server's thread may be appending. The list carries
    // on over reconnections and restarts.
    std::lock_guard guard(lock_);
    return commands_;
}

void RtlTcpTestServer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before serving, so clients turned away by CloseAtOnce count too.
        ++connections_;
        serveClient(fd);
        ::close(fd);
    }
}

void RtlTcpTestServer::serveClient(int fd) {
    using Fault = RtlTcpServerPlan::Fault;
    if (plan_.fault == Fault::CloseAtOnce) return;
    std::uint8_t header[12] = {'R', 'T', 'L', '0'};
    if (plan_.fault == Fault::WrongHeader) std::memcpy(header, "HTTP", 4);
    putBigEndian(header + 4, 5);   // an R820T
    putBigEndian(header + 8, 29);  // its gain steps
    if (!sendAll(fd, header, sizeof header, stop_)) return;

    // New for each client: the recording begins again at its start and centre, with no correction
    // left from the client before.
    ShiftedAir air(recording_, rate_, recordedCentre_, noiseRms_);
    int correction = 0;
    double asked = recordedCentre_;
    // With a crystal 20 ppm off and no correction, asking for 100 MHz tunes the air to 100.002
    // MHz; a correction of 20 brings it back to 100 MHz.
    const auto retune = [&] { air.tune(asked * (1.0 + (plan_.crystalPpm - correction) * 1e-6)); };
    std::vector<std::uint8_t> commandBytes;
    std::vector<std::complex<float>> samples;
    std::vector<std::uint8_t> bytes;
    double owed = 0;
    auto due = std::chrono::steady_clock::now();
    bool stalled = false;
    while (!stop_) {
        // Commands first: a retune applies to the samples that follow it.
        std::uint8_t in[256];
        // Does not wait: a negative result usually means no command is there, and 0 that the
        // client has closed.
        const ssize_t got = ::recv(fd, in, sizeof in, MSG_DONTWAIT);
        if (got == 0) return;
        if (got > 0) commandBytes.insert(commandBytes.end(), in, in + got);
        // TCP keeps no message borders, so a command cut short stays in the buffer until its 5
        // bytes are there.
        while (commandBytes.size() >= 5) {
            const std::uint8_t code = commandBytes[0];
            const std::uint32_t value = bigEndian(commandBytes.data() + 1);
            commandBytes.erase(commandBytes.begin(), commandBytes.begin() + 5);
            {
                std::lock_guard guard(lock_);
                commands_.emplace_back(code, value);
            }
            if (code == 0x01) asked = value;
            // The correction is signed: 0xFFFFFFFB is -5.
            if (code == 0x05) correction = static_cast<std::int32_t>(value);
            if (code == 0x01 || code == 0x05) retune();
        }
        // Sleeping to a fixed schedule keeps the time spent on a block from adding up; a late
        // round does not sleep and so catches up.
        std::this_thread::sleep_until(due);
        due += kTick;
        // Keeps looping so that commands are still taken and the client's leaving is seen.
        if (stalled) continue;
        owed += rate_ * plan_.pace * std::chrono::duration<double>(kTick).count();
        auto n = static_cast<std::size_t>(owed);
        // The fraction is carried over: at 2500.5 samples a tick, 2500 go out, then 2501.
        owed -= static_cast<double>(n);
        if (plan_.fault == Fault::StopMidSample) n = static_cast<std::size_t>(rate_ / 2);
        bytes.resize(2 * n);
        if (plan_.pace != 1.0) {
            // A server off the rate is only there for its pace: it sends a still carrier, as
            // making the air costs more than a busy machine (or a sanitizer) leaves for it.
            for (std::size_t i = 0; i < 2 * n; ++i) bytes[i] = static_cast<std::uint8_t>(127 + (i & 1));
        } else {
            samples.resize(n);
            air.next(samples.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                // -1 becomes 0, 0 becomes 128 and 1 becomes 255. The added noise can pass full
                // scale, so 1.2 (278) is held at 255 rather than wrapping.
                bytes[2 * i] = static_cast<std::uint8_t>(std::clamp(std::lround(127.5f + 127.5f * samples[i].real()), 0L, 255L));
                bytes[2 * i + 1] = static_cast<std::uint8_t>(std::clamp(std::lround(127.5f + 127.5f * samples[i].imag()), 0L, 255L));
            }
        }
        if (plan_.fault == Fault::StopMidSample) {
            // Half a second of samples and half of one more, then silence with the line open.
            bytes.push_back(128);
            stalled = true;
        }
        if (!sendAll(fd, bytes.data(), bytes.size(), stop_)) return;
    }
}

}  // namespace tessaro::testing
