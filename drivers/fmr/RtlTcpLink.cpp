/*
 * Runs one rtl_tcp connection on a thread and hands its bytes to a reader through a ring buffer.
 * run() goes once through resolving, connecting, the greeting and streaming; it does not
 * reconnect, and it ends in Failed whichever step stops it. stream() fills the ring through
 * store() and putSamples(), and take() empties it. The ring, the command queue and the state share
 * lock_, while changed_ tells waiting callers of new data or a new state. The eventfd wake_
 * interrupts the network thread's poll when a command is queued or the link is to stop.
 */
#include "drivers/fmr/RtlTcpLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr auto kResolveWait = std::chrono::seconds(5);
constexpr auto kConnectWait = std::chrono::seconds(3);
constexpr auto kGreetingWait = std::chrono::seconds(3);
constexpr std::size_t kGreetingBytes = 12;

// A name being resolved: getaddrinfo cannot be interrupted, so it runs on a thread of its
// own that owns this with the link; a link that stops first simply lets go.
struct Resolution {
    // Guards the three fields below. The resolver thread takes only this lock, so connectTo() may
    // take the link's lock_ while holding it without a deadlock.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int code = 0;
    addrinfo* result = nullptr;
    ~Resolution() {
        if (result) ::freeaddrinfo(result);
    }
};

// The bytes 00 00 00 1D give 29. Each byte is widened before its shift, so a top byte of 0x80 or
// more does not overflow a signed int.
std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

RtlTcpLink::RtlTcpLink(std::string host, std::uint16_t port, std::size_t bufferBytes)
    : host_(std::move(host)), port_(port), ring_(std::max<std::size_t>(bufferBytes & ~std::size_t{1}, 2)) {
    // The thread polls wake_, so the descriptor must exist first. The thread starts in the body
    // because thread_ is declared before lock_ and the buffers, which run() uses and which must be
    // constructed by then.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

RtlTcpLink::~RtlTcpLink() {
    {
        // stop_ is set before the wake-up, so the woken thread finds it true in waitFor(). The
        // descriptor may be closed only after the join, as the thread polls it until then.
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // The descriptor cannot be full for a counter of one; nothing else to do.
    }
    changed_.notify_all();
    thread_.join();
    ::close(wake_);
}

void RtlTcpLink::command(std::uint8_t code, std::uint32_t value) {
    {
        std::lock_guard guard(lock_);
        // The five bytes go in under one lock, so commands from two threads cannot mix. Frequency
        // 100000000 (0x05F5E100) is queued as 01 05 F5 E1 00.
        pending_.insert(pending_.end(), {code, static_cast<std::uint8_t>(value >> 24),
                                         static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                         static_cast<std::uint8_t>(value)});
    }
    // stream() may be in a poll that watches only for input; the wake-up makes it go round and ask
    // for POLLOUT as well.
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
    }
}

RtlTcpLink::State RtlTcpLink::waitStarted(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    // On a timeout the state returned is still Connecting, which tells the caller that the link
    // has neither started nor failed.
    changed_.wait_for(guard, wait, [&] { return state_ != State::Connecting; });
    return state_;
}

bool RtlTcpLink::take(std::uint8_t* out, std::size_t bytes, std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    // `bytes` must not exceed the ring's size, or the wait can end only by timeout or failure. The
    // test after it looks at size_ and not at the state, so samples buffered before a failure can
    // still be taken.
    changed_.wait_for(guard, wait, [&] { return size_ >= bytes || state_ == State::Failed; });
    if (size_ < bytes) return false;
    // The block may wrap round the end: with a ring of 10, head_ 8 and 4 bytes wanted, 2 come from
    // offset 8 and 2 from offset 0, and head_ becomes 2.
    const std::size_t first = std::min(bytes, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, first);
    std::memcpy(out + first, ring_.data(), bytes - first);
    head_ = (head_ + bytes) % ring_.size();
    size_ -= bytes;
    return true;
}

void RtlTcpLink::discard(std::size_t skip) {
    std::lock_guard guard(lock_);
    head_ = (head_ + size_) % ring_.size();
    size_ = 0;
    skip_ = skip & ~std::size_t{1};
}

RtlTcpLink::State RtlTcpLink::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::string RtlTcpLink::failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

std::string RtlTcpLink::greeting() const {
    std::lock_guard guard(lock_);
    return greeting_;
}

std::string RtlTcpLink::phase() const {
    std::lock_guard guard(lock_);
    return phase_;
}

void RtlTcpLink::setPhase(const std::string& phase) {
    std::lock_guard guard(lock_);
    phase_ = phase;
}

std::uint64_t RtlTcpLink::receivedBytes() const {
    std::lock_guard guard(lock_);
    return received_;
}

void RtlTcpLink::fail(const std::string& why) {
    {
        std::lock_guard guard(lock_);
        // The first reason stays. run() relies on this when it calls fail() at its end, whatever
        // happened before.
        if (state_ == State::Failed) return;
        state_ = State::Failed;
        failure_ = why;
    }
    changed_.notify_all();
}

void RtlTcpLink::store(const std::uint8_t* data, std::size_t n) {
    {
        std::lock_guard guard(lock_);
        // Counts every byte received, also those skipped or dropped later, so that the server's
        // real pace can be measured from it.
        received_ += n;
        // The ring holds whole samples only: an I byte whose Q has not come yet waits aside.
        std::uint8_t pair[2];
        // TCP may cut the stream anywhere. Of a chunk of 5 bytes, 4 are stored and the last waits
        // in half_; if 3 bytes follow, the first completes that pair and the other 2 are stored as
        // they are.
        if (hasHalf_ && n > 0) {
            pair[0] = half_;
            pair[1] = *data++;
            --n;
            hasHalf_ = false;
            putSamples(pair, 2);
        }
        if (n & 1) {
            half_ = data[n - 1];
            hasHalf_ = true;
            --n;
        }
        putSamples(data, n);
    }
    changed_.notify_all();
}

void RtlTcpLink::putSamples(const std::uint8_t* data, std::size_t n) {
    const std::size_t skipped = std::min(skip_, n);
    skip_ -= skipped;
    data += skipped;
    n -= skipped;
    // Keep the newest: a reader that fell behind loses the oldest samples.
    if (n > ring_.size()) {
        data += n - ring_.size();
        n = ring_.size();
    }
    if (size_ + n > ring_.size()) {
        // With a ring of 10 holding 8 bytes, 4 new ones push out the oldest 2: head_ moves on by
        // 2, size_ falls to 6 and then grows to 10.
        const std::size_t drop = size_ + n - ring_.size();
        head_ = (head_ + drop) % ring_.size();
        size_ -= drop;
    }
    const std::size_t at = (head_ + size_) % ring_.size();
    const std::size_t first = std::min(n, ring_.size() - at);
    std::memcpy(ring_.data() + at, data, first);
    std::memcpy(ring_.data(), data + first, n - first);
    size_ += n;
}

// Returns false only when the link is to stop. True with *revents at 0 means that fd had no event:
// the time ran out, or a wake-up for a command ended the poll.
bool RtlTcpLink::waitFor(int fd, short events, std::chrono::milliseconds timeout, short* revents) {
    pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
    // Reading sets the eventfd's counter back to zero; otherwise it would stay readable and every
    // later poll would return at once.
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        if (::read(wake_, &count, sizeof count) < 0) {
        }
    }
    {
        std::lock_guard guard(lock_);
        if (stop_) return false;
    }
    *revents = ready > 0 ? fds[0].revents : 0;
    return true;
}

void RtlTcpLink::run() {
    int fd = -1;
    if (connectTo(&fd) && readGreeting(fd)) {
        {
            std::lock_guard guard(lock_);
            state_ = State::Streaming;
        }
        changed_.notify_all();
        stream(fd);
    }
    // The one place that closes the connected socket, for a failed greeting as well as for the end
    // of streaming.
    if (fd >= 0) ::close(fd);
    fail("the link was stopped");
}

bool RtlTcpLink::connectTo(int* fd) {
    setPhase("resolving " + host_);
    auto resolution = std::make_shared<Resolution>();
    // The thread may outlive the link, so it gets its own copies of the host and port and shares
    // ownership of the resolution; it must not touch `this`. The last owner frees the address
    // list.
    std::thread([resolution, host = host_, port = std::to_string(port_)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int code = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        std::lock_guard guard(resolution->lock);
        resolution->code = code;
        resolution->result = result;
        resolution->finished = true;
        resolution->done.notify_all();
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + kResolveWait;
    {
        std::unique_lock guard(resolution->lock);
        while (!resolution->finished && std::chrono::steady_clock::now() < deadline) {
            // Stopping the link does not notify this condition variable, so the wait is cut into
            // 50 ms slices to look at stop_ in between.
            resolution->done.wait_for(guard, std::chrono::milliseconds(50));
            std::lock_guard stopGuard(lock_);
            if (stop_) return false;
        }
        if (!resolution->finished) {
            fail("cannot resolve " + host_ + " (no answer from the name service)");
            return false;
        }
        if (resolution->code != 0) {
            fail("cannot resolve " + host_ + ": " + ::gai_strerror(resolution->code));
            return false;
        }
    }
    setPhase("connecting");
    std::string why = "no address";
    // The addresses are tried in the resolver's order until one connects; `why` keeps the reason
    // of the latest failure. The list is read without the lock because the resolver thread writes
    // nothing after setting `finished`.
    for (const addrinfo* a = resolution->result; a; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (::connect(s, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            why = std::strerror(errno);
            ::close(s);
            continue;
        }
        short revents = 0;
        if (!waitFor(s, POLLOUT, std::chrono::duration_cast<std::chrono::milliseconds>(kConnectWait), &revents)) {
            ::close(s);
            return false;
        }
        // A socket also turns writable when its connect has failed, so SO_ERROR has to tell
        // success from failure.
        int error = 0;
        socklen_t length = sizeof error;
        if (revents == 0) {
            why = "no answer";
        } else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            why = std::strerror(error ? error : errno);
        } else {
            const int on = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // commands go out at once
            *fd = s;
            return true;
        }
        ::close(s);
    }
    fail("cannot connect: " + why);
    return false;
}

bool RtlTcpLink::readGreeting(int fd) {
    setPhase("waiting for the server's greeting");
    std::uint8_t greeting[kGreetingBytes];
    std::size_t got = 0;
    // One deadline for the whole greeting, so a server that sends it byte by byte cannot stretch
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + kGreetingWait;
    while (got < kGreetingBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        short revents = 0;
        // This must come before the poll: a negative timeout would make it wait without limit.
        if (left.count() <= 0) {
            fail("the server sent no greeting (is it an rtl_tcp server?)");
            return false;
        }
        if (!waitFor(fd, POLLIN, left, &revents)) return false;
        if (revents == 0) continue;
        // Asks only for the missing bytes. Samples follow the greeting directly, and reading any
        // of them here would lose them and could break the I/Q order.
        const ssize_t n = ::recv(fd, greeting + got, kGreetingBytes - got, 0);
        if (n == 0) {
            fail(got == 0 ? "the server closed the connection at once" : "the server closed the connection in its greeting");
            return false;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            fail(std::string("cannot read the greeting: ") + std::strerror(errno));
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    if (std::memcmp(greeting, "RTL0", 4) != 0) {
        fail("wrong greeting: the server is not an rtl_tcp server (no \"RTL0\" header)");
        return false;
    }
    // Set before run() announces Streaming, so a caller that waitStarted() lets go can read it.
    std::lock_guard guard(lock_);
    greeting_ = "tuner type " + std::to_string(bigEndian(greeting + 4)) + ", " +
                std::to_string(bigEndian(greeting + 8)) + " gains";
    return true;
}

bool RtlTcpLink::stream(int fd) {
    std::vector<std::uint8_t> chunk(65536);
    auto lastData = std::chrono::steady_clock::now();
    for (;;) {
        std::vector<std::uint8_t> out;
        {
            std::lock_guard guard(lock_);
            // A copy, so that the lock is not held while sending. Commands are only appended
            // elsewhere and only this thread removes them, so the bytes sent are still the first
            // ones in pending_ when they are erased.
            out = pending_;
        }
        short revents = 0;
        // POLLOUT is asked for only with something to send; an idle socket is nearly always
        // writable and the loop would spin. The 100 ms limit lets the stall check below run when
        // nothing arrives.
        if (!waitFor(fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), std::chrono::milliseconds(100),
                     &revents))
            return false;
        if (revents & POLLOUT) {
            // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE. After a
            // partial send, say 3 bytes of 5, the other 2 stay queued and go out first next time.
            const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                fail(std::string("cannot send a command: ") + std::strerror(errno));
                return false;
            }
            if (sent > 0) {
                std::lock_guard guard(lock_);
                pending_.erase(pending_.begin(), pending_.begin() + sent);
            }
        }
        // Hang-ups and errors go through recv too: it delivers what is still buffered, then gives
        // the end of the stream or the error for the message.
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
            if (n == 0) {
                fail("the server closed the connection");
                return false;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                fail(std::string("the connection broke: ") + std::strerror(errno));
                return false;
            }
            if (n > 0) {
                store(chunk.data(), static_cast<std::size_t>(n));
                lastData = std::chrono::steady_clock::now();
            }
        }
        if (std::chrono::steady_clock::now() - lastData > kStall) {
            fail("the server stopped sending samples");
            return false;
        }
    }
}

}  // namespace tessaro::fmr
