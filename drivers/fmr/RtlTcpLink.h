// The network side of an rtl_tcp client: one thread that resolves the server's name,
// connects, checks the 12-byte greeting, sends the queued 5-byte commands and puts the
// samples it receives aside in a bounded buffer (the oldest are dropped when the reader
// falls behind, so a server faster than the rate never makes the buffer grow). Every
// socket is non-blocking and every wait also watches a wake-up descriptor, so stopping
// the link never waits on the network; a name still being resolved is left to finish on
// its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::fmr {

class RtlTcpLink {
public:
    enum class State { Connecting, Streaming, Failed };
    // Commands of the protocol (code byte, then the value big-endian).
    static constexpr std::uint8_t kSetFrequency = 0x01;
    static constexpr std::uint8_t kSetSampleRate = 0x02;
    static constexpr std::uint8_t kSetGainMode = 0x03;  // 0 automatic, 1 manual
    static constexpr std::uint8_t kSetGain = 0x04;      // tenths of a dB
    static constexpr std::uint8_t kSetFrequencyCorrection = 0x05;  // ppm, signed
    static constexpr std::uint8_t kSetAgcMode = 0x08;

    // A server that sends nothing for this long is taken as gone.
    static constexpr auto kStall = std::chrono::seconds(1);

    RtlTcpLink(std::string host, std::uint16_t port, std::size_t bufferBytes);
    ~RtlTcpLink();
    RtlTcpLink(const RtlTcpLink&) = delete;
    RtlTcpLink& operator=(const RtlTcpLink&) = delete;

    // Queues a command; sent as soon as the connection allows. Never blocks.
    void command(std::uint8_t code, std::uint32_t value);
    // Waits (at most `wait`) until the link streams or has failed.
    State waitStarted(std::chrono::milliseconds wait);
    // Takes exactly `bytes` bytes of samples, waiting at most `wait` for them; false when
    // the link failed or they did not come in time (what came stays for the next call).
    bool take(std::uint8_t* out, std::size_t bytes, std::chrono::milliseconds wait);
    // Drops what is buffered and the next `skip` bytes to come (the band before a retune).
    void discard(std::size_t skip);

    State state() const;
    std::string failure() const;  // why it failed; empty otherwise
    std::string greeting() const;  // "tuner type 5, 29 gains" once streaming
    std::string phase() const;     // what a link still connecting waits for
    std::uint64_t receivedBytes() const;

private:
    void run();
    bool connectTo(int* fd);
    bool readGreeting(int fd);
    bool stream(int fd);
    bool waitFor(int fd, short events, std::chrono::milliseconds timeout, short* revents);
    void fail(const std::string& why);
    void setPhase(const std::string& phase);
    void store(const std::uint8_t* data, std::size_t n);
    void putSamples(const std::uint8_t* data, std::size_t n);  // under the lock; n even

    const std::string host_;
    const std::uint16_t port_;
    int wake_ = -1;  // eventfd: stop, or a command to send
    std::thread thread_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;
    State state_ = State::Connecting;
    std::string failure_;
    std::string greeting_;
    std::string phase_;
    std::vector<std::uint8_t> pending_;  // commands not sent yet
    std::vector<std::uint8_t> ring_;
    std::size_t head_ = 0;  // oldest byte in ring_
    std::size_t size_ = 0;
    std::size_t skip_ = 0;  // even
    std::uint8_t half_ = 0;
    bool hasHalf_ = false;
    std::uint64_t received_ = 0;
};

}  // namespace tessaro::fmr
