// The program's socket: a listener thread accepts same-user peers and serves their frames,
// one at a time per connection; and the client side that every other call here uses. A
// client keeps a connection that has just been answered for its next request to the same
// program, so a stream of messages pays for one connect and one serving thread.
#include "platform/window/PeerChannel.h"
#include "platform/window/ProgramLife.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <cerrno>
#include <cwchar>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessaro::window {
namespace {

using namespace peer;

std::mutex g_handlerMutex;
PeerRequestHandler g_handler;
// Connections being served. At the limit the listener stops accepting: the next peers
// wait in the socket's backlog and are answered when a slot frees (an idle peer is cut
// off at its frame deadline, a sent message at its sender's bound), instead of being
// turned away as if nobody were here. Only when no slot has freed for longer than any
// connection may hold one is something stuck: peers are then turned away at once until
// one frees, so the listener itself never waits for ever.
// Never destroyed: detached connection threads may still use it while the process ends.
struct ConnectionSlots {
    std::mutex mutex;
    std::condition_variable freed;
    // Includes the slot the listener takes before it accepts, so one is in use even while it waits
    // for a peer.
    int used = 0;
};
ConnectionSlots& slots() {
    static ConnectionSlots* instance = new ConnectionSlots();
    return *instance;
}
constexpr int kMaxConnections = 16;
constexpr int kFrameDeadlineMs = 2000;
// A connection that has been answered waits this long for its peer's next frame; a client
// reuses a connection only well within it, so the two never cross.
constexpr int kIdleCutMs = 1000;
constexpr auto kClientReuse = std::chrono::milliseconds(kIdleCutMs / 2);
constexpr auto kLongestHold = std::chrono::milliseconds(kFrameDeadlineMs + kLongestSendMs + 5000);

// The address of run/<pid>.sock. A socket path has room for 107 bytes; a device folder
// deep enough to pass that is reached through this process's handle on run/
// ("/proc/self/fd/N/<pid>.sock"), held open as long as the address is used.
class SocketAddress {
public:
    // Failure is reported through ok(), which callers must check before using the address.
    explicit SocketAddress(DWORD pid) {
        address_.sun_family = AF_UNIX;
        const std::string name = std::to_string(pid) + ".sock";
        std::string path = (runFolder() / name).string();
        // The terminator needs a byte too: a path of 107 characters fits the 108 of sun_path, one
        // of 108 takes the detour.
        if (path.size() >= sizeof address_.sun_path) {
            folder_ = ::open(runFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder_ < 0) return;
            path = "/proc/self/fd/" + std::to_string(folder_) + "/" + name;
        }
        ok_ = path.size() < sizeof address_.sun_path;
        if (ok_) std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    }
    ~SocketAddress() {
        // Closed only here, because the path under /proc/self/fd is resolved at bind or connect
        // and needs the handle open until then.
        if (folder_ >= 0) ::close(folder_);
    }
    // A copy would close the same descriptor a second time.
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool ok() const { return ok_; }
    const char* path() const { return address_.sun_path; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    int folder_ = -1;
    bool ok_ = false;
};

using Clock = std::chrono::steady_clock;

// Reads exactly n bytes before the deadline (a peer that trickles is cut off there).
bool readExact(int fd, void* buf, std::size_t n, Clock::time_point deadline) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        // What has arrived is taken at once; the wait is only for what has not.
        ssize_t got = ::recv(fd, p, n, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd pfd{fd, POLLIN, 0};
            int r = ::poll(&pfd, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            continue;
        }
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const void* buf, std::size_t n) {
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the process. A short send just goes round the loop again.
        ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) {
            if (put < 0 && errno == EINTR) continue;
            return false;
        }
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// In one write when it fits, so the peer wakes once for the whole frame.
bool writeFrame(int fd, std::uint16_t kind, const std::string& payload) {
    Header h{kMagic, kVersion, kind, static_cast<std::uint32_t>(payload.size())};
    char small[sizeof h + 256];
    if (payload.size() <= sizeof small - sizeof h) {
        std::memcpy(small, &h, sizeof h);
        if (!payload.empty()) std::memcpy(small + sizeof h, payload.data(), payload.size());
        return writeAll(fd, small, sizeof h + payload.size());
    }
    return writeAll(fd, &h, sizeof h) && writeAll(fd, payload.data(), payload.size());
}

bool readFrame(int fd, std::uint32_t limit, int timeoutMs, std::uint16_t& kind, std::string& payload) {
    Header h{};
    // One deadline covers header and payload together.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!readExact(fd, &h, sizeof h, deadline)) return false;
    // The length is compared with the limit before the resize below, so a number from the peer
    // cannot force a large allocation.
    if (h.magic != kMagic || h.version != kVersion || h.length > limit) return false;
    payload.resize(h.length);
    if (h.length && !readExact(fd, payload.data(), h.length, deadline)) return false;
    kind = h.kind;
    return true;
}

bool samePeerUser(int fd, pid_t* pid = nullptr) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (pid) *pid = cred.pid;
    return cred.uid == ::geteuid();
}

std::wstring hex(std::uint64_t v) {
    wchar_t buf[24];
    std::swprintf(buf, 24, L"0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

void noteRefused(const MessageFrame& f, pid_t from, const wchar_t* why) {
    OutputDebugStringW((L"[WINDOW] message " + hex(f.message) + L" from program " + std::to_wstring(from) +
                        L" to window " + hex(f.hwnd) + L" refused: " + why + L"\r\n")
                           .c_str());
}

// A message another program sent: answered with the procedure's result if that comes
// within the sender's bound, else as arrived (it stays queued, or its box stays up, and
// its result is dropped). False when the sender has gone meanwhile: no reply. The thread
// that ran the procedure writes the answer itself when it is first to it (*replied), so
// the sender does not wait for this thread to wake as well; whoever claims `owner` first
// answers, and this thread touches the connection again only once that answer is out.
bool serveSend(int fd, HWND h, const MessageFrame& f, std::string& reply, bool* replied) {
    enum Owner { kOpen = 0, kProcedure = 1, kThis = 2, kWritten = 3 };
    struct Wake {
        int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        int connection = -1;
        std::mutex mutex;
        std::shared_ptr<SentMessage> sent;
        std::atomic<int> owner{kOpen};
        ~Wake() {
            if (fd >= 0) ::close(fd);
        }
    };
    auto wake = std::make_shared<Wake>();
    wake->connection = fd;
    std::shared_ptr<SentMessage> sm;
    if (wake->fd >= 0)
        sm = queueFromOtherProgram(h, f.message, f.wParam, static_cast<LPARAM>(f.lParam), [wake] {
            std::shared_ptr<SentMessage> done;
            {
                std::lock_guard g(wake->mutex);
                done = wake->sent;
            }
            int expected = kOpen;
            if (done && done->done && wake->owner.compare_exchange_strong(expected, kProcedure)) {
                writeFrame(wake->connection, static_cast<std::uint16_t>(kSend | kReplyBit),
                           pack(static_cast<std::int64_t>(done->result)) + pack(static_cast<std::uint32_t>(kOk)));
                wake->owner = kWritten;
            }
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t r = ::write(wake->fd, &one, sizeof one);
        });
    if (!sm) {
        reply = pack(std::int64_t{0}) + pack(static_cast<std::uint32_t>(kRefused));
        return true;
    }
    // The message holds its wake-up, which holds the message only while this thread may
    // still answer: the two are freed together once the message is done with.
    struct Forget {
        std::shared_ptr<Wake> wake;
        ~Forget() {
            std::lock_guard g(wake->mutex);
            wake->sent.reset();
        }
    } forget{wake};
    {
        std::lock_guard g(wake->mutex);
        wake->sent = sm;
    }
    // The procedure's thread has the connection: its answer is out once it says so.
    const auto answeredThere = [&] {
        while (wake->owner.load() == kProcedure) std::this_thread::yield();
        *replied = true;
        return true;
    };
    const std::uint32_t bound = f.waitMs == 0 ? kDefaultSendMs : std::min(f.waitMs, kLongestSendMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(bound);
    while (!sm->done && !sm->waitsOnPerson) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p[2] = {{fd, POLLIN | POLLRDHUP, 0}, {wake->fd, POLLIN, 0}};
        const int r = ::poll(p, 2, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (wake->owner.load() != kOpen) return answeredThere();
        // The sender hung up (or said more than its one frame): nobody is left to answer.
        if (p[0].revents) {
            int expected = kOpen;
            if (!wake->owner.compare_exchange_strong(expected, kThis)) return answeredThere();
            return false;
        }
        if (p[1].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t got = ::read(wake->fd, &count, sizeof count);
        }
    }
    int expected = kOpen;
    if (!wake->owner.compare_exchange_strong(expected, kThis)) return answeredThere();
    if (sm->done) reply = pack(static_cast<std::int64_t>(sm->result)) + pack(static_cast<std::uint32_t>(kOk));
    else reply = pack(std::int64_t{0}) + pack(static_cast<std::uint32_t>(kDelivered));
    return true;
}

bool isPublished(HWND h) {
    std::lock_guard g(lock());
    WindowPtr w = find(h);
    return w && !w->parent && w->kind != WindowKind::MenuBar && !w->destroying && !w->creating;
}

// One request of a peer; false drops the connection without a reply.
// *replied: the answer has already gone out (a sent message answered where it ran).
bool serve(int fd, pid_t from, std::uint16_t kind, const std::string& payload, std::string& reply, bool* replied) {
    switch (kind) {
    case kPing: {
        if (!payload.empty()) return false;
        reply = pack(static_cast<std::uint32_t>(::getpid()));
        return true;
    }
    case kPost:
    case kSend: {
        MessageFrame f{};
        if (payload.size() != sizeof f || !unpack(payload, f)) return false;
        HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f.hwnd));
        bool allowed = isLocal(h) && isPublished(h);
        if (allowed && !allowsRemoteMessage(h, f.message)) {
            noteRefused(f, from, L"the window does not take it from other programs");
            allowed = false;
        }
        if (kind == kSend && allowed) return serveSend(fd, h, f, reply, replied);
        if (kind == kPost) {
            std::uint32_t status = allowed && PostMessageW(h, f.message, f.wParam, static_cast<LPARAM>(f.lParam)) ? kOk : kRefused;
            reply = pack(status);
        } else {
            reply = pack(std::int64_t{0}) + pack(static_cast<std::uint32_t>(kRefused));
        }
        return true;
    }
    case kDeactivate:
        if (!payload.empty()) return false;
        deactivateForOtherProgram();
        reply = pack(static_cast<std::uint32_t>(kOk));
        return true;
    case kReactivate:
        if (!payload.empty()) return false;
        reactivateAfterOtherProgram();
        reply = pack(static_cast<std::uint32_t>(kOk));
        return true;
    case kForeground: {
        std::uint64_t hwnd = 0;
        std::uint32_t owned = 0;
        if (payload.size() != 12 || !unpack(payload, hwnd) || !unpack(payload, owned, 8)) return false;
        HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hwnd));
        bool ok = isLocal(h) && isPublished(h) &&
                  SetForegroundWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hwnd | (owned ? 1 : 0))));
        reply = pack(static_cast<std::uint32_t>(ok ? kOk : kRefused));
        return true;
    }
    default: {
        if (kind < kShellFirst) return false;
        PeerRequestHandler handler;
        {
            std::lock_guard g(g_handlerMutex);
            handler = g_handler;
        }
        if (!handler) {
            reply = pack(static_cast<std::uint32_t>(kRefused)) + "this program has no screen";
            return true;
        }
        return handler(kind, payload, reply);
    }
    }
}

// Readable while every slot is taken: connections waiting idle for a next frame end then,
// so a new peer is not kept in the backlog by peers that have nothing to say.
int shedSignal() {
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

// Between two frames: true when the peer's next frame has begun to arrive.
bool awaitNextFrame(int fd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kIdleCutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p[2] = {{fd, POLLIN, 0}, {shedSignal(), POLLIN, 0}};
        const int r = ::poll(p, shedSignal() >= 0 ? 2 : 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (p[0].revents) return true;
        return false;  // shed
    }
}

void serveConnection(int fd) {
    pid_t from = 0;
    if (samePeerUser(fd, &from)) {
        std::uint16_t kind = 0;
        std::string payload;
        std::string reply;
        bool first = true;
        while ((first || awaitNextFrame(fd)) && readFrame(fd, kMaxRequest, kFrameDeadlineMs, kind, payload)) {
            first = false;
            reply.clear();
            bool replied = false;
            if (!serve(fd, from, kind, payload, reply, &replied)) break;
            if (!replied && !writeFrame(fd, static_cast<std::uint16_t>(kind | kReplyBit), reply)) break;
        }
    }
    ::close(fd);
    {
        std::lock_guard g(slots().mutex);
        --slots().used;
    }
    slots().freed.notify_one();
}

void removeOwnSocket() {
    // The lock goes last, mirroring the start: as long as the socket or the listing can be seen,
    // the program still counts as running.
    handForegroundBack();
    // Takes the error, so a socket that is already gone throws nothing during exit.
    std::error_code ec;
    std::filesystem::remove(runFolder() / (std::to_string(::getpid()) + ".sock"), ec);
    removeDirectoryEntries();
    releaseLifeLock();
}

}  // namespace

std::filesystem::path runFolder() { return tessaro::device::folder() / "run"; }

void setPeerRequestHandler(PeerRequestHandler handler) {
    std::lock_guard g(g_handlerMutex);
    g_handler = std::move(handler);
}

void ensurePeerListener() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The lock comes first: whoever sees the socket or the listing can tell whether
        // this program still runs.
        if (!holdLifeLock()) return;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        SocketAddress a(static_cast<DWORD>(::getpid()));
        if (fd < 0 || !a.ok()) {
            if (fd >= 0) ::close(fd);
            releaseLifeLock();  // unreachable: the others are to count it as gone
            return;
        }
        ::unlink(a.path());
        if (::bind(fd, a.get(), a.size()) != 0 || ::chmod(a.path(), 0600) != 0 || ::listen(fd, 16) != 0) {
            ::close(fd);
            releaseLifeLock();
            return;
        }
        std::atexit(removeOwnSocket);
        std::at_quick_exit(removeOwnSocket);
        std::thread([fd] {
            bool stuck = false;
            for (;;) {
                bool full;
                {
                    std::lock_guard g(slots().mutex);
                    full = slots().used >= kMaxConnections;
                }
                if (full && !stuck && shedSignal() >= 0) {
                    // Only a peer waiting to be let in makes the idle connections give way.
                    pollfd waiting{fd, POLLIN, 0};
                    if (::poll(&waiting, 1, kIdleCutMs) != 1) continue;
                    const std::uint64_t one = 1;
                    [[maybe_unused]] ssize_t r = ::write(shedSignal(), &one, sizeof one);
                }
                bool free;
                {
                    std::unique_lock g(slots().mutex);
                    free = slots().freed.wait_for(g, stuck ? std::chrono::milliseconds(0) : kLongestHold,
                                                  [] { return slots().used < kMaxConnections; });
                    if (free) ++slots().used;
                }
                if (free && shedSignal() >= 0) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] ssize_t r = ::read(shedSignal(), &count, sizeof count);
                }
                if (!free) {
                    if (!stuck) OutputDebugStringW(L"[WINDOW] every connection is stuck: peers are turned away until one ends\r\n");
                    stuck = true;
                    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (c >= 0) ::close(c);
                    else if (errno != EINTR && errno != ECONNABORTED) ::usleep(10000);
                    continue;
                }
                stuck = false;
                int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) {
                    {
                        std::lock_guard g(slots().mutex);
                        --slots().used;
                    }
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                        ::usleep(10000);
                        continue;
                    }
                    return;
                }
                std::thread(serveConnection, c).detach();
            }
        }).detach();
    });
}

namespace {

// Connections to other programs that were answered a moment ago, ready for the next
// request. Each is used by one request at a time; one that fails or times out is closed,
// never kept, so a late reply is never taken for the next one's.
class ConnectionPool {
public:
    int take(DWORD pid) {
        std::lock_guard g(mutex_);
        forgetAfterFork();
        const auto now = Clock::now();
        for (auto it = idle_.begin(); it != idle_.end();) {
            if (now - it->since >= kClientReuse) {
                ::close(it->fd);
                it = idle_.erase(it);
            } else if (it->pid == pid) {
                const int fd = it->fd;
                idle_.erase(it);
                return fd;
            } else {
                ++it;
            }
        }
        return -1;
    }
    void give(DWORD pid, int fd) {
        std::lock_guard g(mutex_);
        forgetAfterFork();
        if (idle_.size() >= kKept) {
            ::close(idle_.front().fd);
            idle_.erase(idle_.begin());
        }
        idle_.push_back({pid, fd, Clock::now()});
    }

private:
    // A forked child must not share its parent's connections: their replies would mix.
    void forgetAfterFork() {
        const pid_t self = ::getpid();
        if (owner_ == self) return;
        for (const Idle& i : idle_) ::close(i.fd);
        idle_.clear();
        owner_ = self;
    }
    struct Idle {
        DWORD pid;
        int fd;
        Clock::time_point since;
    };
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<Idle> idle_;
    pid_t owner_ = ::getpid();
};

ConnectionPool& pool() {
    static ConnectionPool* instance = new ConnectionPool();  // used until the process ends
    return *instance;
}

int connectTo(DWORD pid, DWORD timeoutMs) {
    SocketAddress a(pid);
    if (!a.ok()) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A program that is not accepting (stopped, or all its slots taken) keeps a connect
    // waiting in its backlog: the wait ends with the request's time limit.
    timeval limit{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, a.get(), a.size()) != 0 || !samePeerUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Exchange { Answered, Unheard, Failed };

// Unheard: the connection was closed before any byte of a reply, as the program does with
// an idle connection it cuts; the request was not taken.
Exchange exchange(int fd, std::uint16_t kind, const std::string& payload, DWORD timeoutMs, std::string& reply) {
    if (!writeFrame(fd, kind, payload)) return Exchange::Unheard;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Exchange::Failed;
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return Exchange::Failed;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Exchange::Unheard;
        break;
    }
    std::uint16_t replyKind = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!readFrame(fd, kMaxReply, static_cast<int>(std::max<long long>(left, 1)), replyKind, reply) ||
        replyKind != static_cast<std::uint16_t>(kind | kReplyBit))
        return Exchange::Failed;
    return Exchange::Answered;
}

}  // namespace

std::optional<std::string> peerRequest(DWORD pid, std::uint16_t kind, const std::string& payload, DWORD timeoutMs) {
    std::string reply;
    // A kept connection the program has cut meanwhile is not an answer: ask on a new one.
    if (int fd = pool().take(pid); fd >= 0) {
        const Exchange e = exchange(fd, kind, payload, timeoutMs, reply);
        if (e == Exchange::Answered) {
            pool().give(pid, fd);
            return reply;
        }
        ::close(fd);
        if (e == Exchange::Failed) return std::nullopt;
    }
    const int fd = connectTo(pid, timeoutMs);
    if (fd < 0) return std::nullopt;
    if (exchange(fd, kind, payload, timeoutMs, reply) != Exchange::Answered) {
        ::close(fd);
        return std::nullopt;
    }
    pool().give(pid, fd);
    return reply;
}

bool remotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageFrame f{reinterpret_cast<std::uintptr_t>(normalise(hwnd)), msg, 0, wParam, lParam};
    auto reply = peerRequest(processOf(hwnd), kPost, pack(f));
    std::uint32_t status = 0;
    // True only if the other program was reached and its queue took the message.
    return reply && unpack(*reply, status) && status == kOk;
}

SendOutcome sendToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    const std::uint32_t wait = std::clamp<std::uint32_t>(timeoutMs, 1, kLongestSendMs);
    MessageFrame f{reinterpret_cast<std::uintptr_t>(normalise(hwnd)), msg, wait, wParam, lParam};
    auto reply = peerRequest(processOf(hwnd), kSend, pack(f), wait + kReplySlackMs);
    std::int64_t result = 0;
    std::uint32_t status = kRefused;
    if (!reply || !unpack(*reply, result) || !unpack(*reply, status, sizeof result)) return {SendOutcome::NotAnswered, 0};
    if (status == kOk) return {SendOutcome::Answered, static_cast<LRESULT>(result)};
    if (status == kDelivered) return {SendOutcome::Arrived, 0};
    return {SendOutcome::Refused, 0};
}

LRESULT remoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const SendOutcome out = sendToOtherProgram(hwnd, msg, wParam, lParam, kDefaultSendMs);
    if (out.delivery == SendOutcome::Answered) return out.result;
    SetLastError(out.delivery == SendOutcome::Arrived ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

bool requestRemoteForeground(HWND hwnd, bool withOwned) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(normalise(hwnd));
    std::uint32_t owned = withOwned ? 1 : 0;
    auto reply = peerRequest(processOf(hwnd), kForeground, pack(h) + pack(owned));
    std::uint32_t status = 0;
    return reply && unpack(*reply, status) && status == kOk;
}

}  // namespace tessaro::window
