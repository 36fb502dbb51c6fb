#include "platform/base/SharedLogFile.h"
#include "WindowTestSupport.h"

#include "platform/base/DeviceFolder.h"
#include "platform/window/PeerChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <linux/securebits.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wtest;
using namespace tessaro::window;
namespace peer = tessaro::window::peer;

namespace {

DWORD me() { return static_cast<DWORD>(::getpid()); }

// Socket files are named after the process id, so the result depends on which process asks.
std::string ownSocket() { return (runFolder() / (std::to_string(me()) + ".sock")).string(); }

// The caller owns the returned descriptor and has to close it. On -1 nothing is left open.
int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends raw bytes and reports whether the program closed the connection without a reply.
bool droppedWithoutReply(const std::string& bytes, bool closeWriteSide) {
    int fd = connectTo(ownSocket());
    // Failing to connect counts as not dropped, so an absent server cannot pass for one that
    // rejected the bytes.
    if (fd < 0) return false;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Ends the stream in this direction only: the server learns that no more bytes will come,
    // while a reply could still be received.
    if (closeWriteSide) ::shutdown(fd, SHUT_WR);
    // A connection that stays open and silent runs into the 5000 ms limit, and that counts as not
    // dropped either.
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    // Closed (or reset, when bytes were left unread) without a reply.
    bool dropped = ::poll(&p, 1, 5000) == 1 && ::recv(fd, buf, sizeof buf, 0) <= 0;
    ::close(fd);
    return dropped;
}

// The claimed length is separate from the payload, so a header can lie about what follows it.
std::string frame(std::uint16_t kind, const std::string& payload, std::uint32_t claimedLength) {
    peer::Header h{peer::kMagic, peer::kVersion, kind, claimedLength};
    return peer::pack(h) + payload;
}

// Gives 99 when there is no reply or no status can be unpacked at the offset, so a lost answer
// shows up as a failed comparison and not as a crash.
std::uint32_t statusOf(const std::optional<std::string>& reply, std::size_t offset = 0) {
    std::uint32_t s = 99;
    if (!reply || !peer::unpack(*reply, s, offset)) return 99;
    return s;
}

}  // namespace

TEST(PeerChannel, OnlyPointerFreeMessagesToPublishedWindowsGetThrough) {
    Fixture f;
    HWND h = f.window(L"FM Radio");
    pump();
    clear();
    auto ping = peerRequest(me(), peer::kPing, {});
    std::uint32_t pid = 0;
    ASSERT_TRUE(ping && peer::unpack(*ping, pid));
    EXPECT_EQ(pid, me());

    struct Case {
        UINT msg;
        bool delivered;
    };
    for (Case c : {Case{0x8068, true}, Case{WM_CLOSE + 0, false}, Case{WM_SETTEXT, false}, Case{WM_PAINT, false},
                   Case{WM_USER + 64, false}, Case{WM_COMMAND, true}}) {
        // WM_CLOSE is allowed but would end the window: the table uses it only as a send
        // that is answered below.
        if (c.msg == WM_CLOSE) continue;
        // The unusual lParam marks the message as the one sent here. A WM_PAINT that the window
        // gets for its own reasons is then not mistaken for a delivered one.
        peer::MessageFrame m{reinterpret_cast<std::uintptr_t>(h), c.msg, 0, 3, 0x7FFF0000};
        auto reply = peerRequest(me(), peer::kPost, peer::pack(m));
        EXPECT_EQ(statusOf(reply), c.delivered ? peer::kOk : peer::kRefused) << std::hex << c.msg;
        // A post only queues the message, so it has to be dispatched before the record is taken. A
        // refused message must be missing from the record too, not just be answered with a
        // refusal.
        pump();
        bool got = false;
        for (auto& s : take())
            if (s.msg == c.msg && s.lParam == 0x7FFF0000) got = true;
        EXPECT_EQ(got, c.delivered) << std::hex << c.msg;
    }
    // A send waits for the procedure's answer; the window is served on its own thread.
    setReaction([&](HWND w, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        // The answer is made from the argument: 41 goes in and 42 must come back, which a default
        // result of 0 cannot imitate.
        if (w == h && msg == WM_APP + 3) {
            handled = true;
            return static_cast<LRESULT>(wp) + 1;
        }
        return 0;
    });
    std::atomic<bool> stop{false};
    // The request blocks until the window's procedure has answered, and that happens on the test's
    // thread. Made there, it would keep the pump loop below from running.
    std::thread requester([&] {
        peer::MessageFrame m{reinterpret_cast<std::uintptr_t>(h), WM_APP + 3, 0, 41, 0};
        auto reply = peerRequest(me(), peer::kSend, peer::pack(m));
        std::int64_t result = 0;
        EXPECT_TRUE(reply && peer::unpack(*reply, result));
        EXPECT_EQ(result, 42);
        stop = true;
    });
    while (!stop) {
        pump();
        std::this_thread::yield();
    }
    requester.join();
    // A handle of this program that is not a published window is refused.
    peer::MessageFrame ghost{reinterpret_cast<std::uintptr_t>(h) + 0x10, WM_APP, 0, 0, 0};
    // The handle is 0x10 past a real one and the process id is right, so only a check against the
    // published windows can refuse it.
    EXPECT_EQ(statusOf(peerRequest(me(), peer::kPost, peer::pack(ghost))), peer::kRefused);
}

TEST(PeerChannel, GarbageAndTruncatedFramesAreDropped) {
    Fixture f;
    f.window(L"peer");
    std::string msg = peer::pack(peer::MessageFrame{0, WM_APP, 0, 0, 0});
    EXPECT_TRUE(droppedWithoutReply("hello, is anyone there?", true));
    // Cuts the header itself after 7 bytes.
    EXPECT_TRUE(droppedWithoutReply(frame(peer::kPing, "", 0).substr(0, 7), true));
    // Promises 32 bytes and ends after 10.
    EXPECT_TRUE(droppedWithoutReply(frame(peer::kPost, msg.substr(0, 10), 32), true));
    // The length is honest here, but 10 bytes are too few for a message.
    EXPECT_TRUE(droppedWithoutReply(frame(peer::kPost, msg.substr(0, 10), 10), true));
    // A length near the 32-bit limit with no data behind it: the frame must be dropped on the
    // claim alone or at the end of the stream.
    EXPECT_TRUE(droppedWithoutReply(frame(peer::kPost, "", 0xFFFFFFF0u), true));
    // The header is well formed but its kind is not one the channel serves.
    EXPECT_TRUE(droppedWithoutReply(frame(50, "", 0), true));
    peer::Header wrongVersion{peer::kMagic, 9, peer::kPing, 0};
    EXPECT_TRUE(droppedWithoutReply(peer::pack(wrongVersion), true));
    // Still serving.
    EXPECT_TRUE(peerRequest(me(), peer::kPing, {}).has_value());
}

TEST(PeerChannel, ADirectoryLeftByACrashedProgramIsRemovedNotBelieved) {
    Fixture f;
    f.window(L"alive");
    DWORD dead = 3999991;
    auto dir = runFolder();
    // Builds a handle with the dead program's id above bit 24 and 0x10 in the low bits.
    std::uint64_t fake = (std::uint64_t{dead} << 24) | 0x10;
    {
        // The listing offers the very name searched for below, so a lookup that believed it would
        // return a window. The temporary streams close at the end of their statements, so both
        // files are complete before the search.
        std::ofstream(dir / (std::to_string(dead) + ".windows")) << std::hex << fake << "\tFM Radio\tFM Radio\n";
        std::ofstream(dir / (std::to_string(dead) + ".sock")) << "";
    }
    // The search itself has to do the cleaning: nothing else runs between it and the checks that
    // the files are gone.
    EXPECT_EQ(FindWindowW(L"FM Radio", nullptr), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / (std::to_string(dead) + ".windows")));
    EXPECT_FALSE(std::filesystem::exists(dir / (std::to_string(dead) + ".sock")));
    // This program's own listing is there and names its windows.
    bool found = false;
    for (auto& e : publishedWindows(me()))
        if (e.title == L"alive") found = true;
    EXPECT_TRUE(found);
}

TEST(PeerChannel, ABusyProgramIsAnsweredLateNotTurnedAway) {
    // Every slot is taken by peers that say nothing: the next request waits for one of
    // them to be cut off, and is answered.
    Fixture f;
    f.window(L"busy");
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(connectTo(ownSocket()));
    // Gives the server time to take in the silent connections, so that they are ahead of the ping.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The limit has to outlast the time after which a silent peer is cut off. The idle sockets are
    // closed only after the answer, since closing them sooner would free the slots.
    auto ping = peerRequest(me(), peer::kPing, {}, 5000);
    std::uint32_t pid = 0;
    EXPECT_TRUE(ping && peer::unpack(*ping, pid) && pid == me());
    for (int fd : idle) ::close(fd);
}

// Sends one ping on an open connection and reports whether it was answered.
bool pingOn(int fd) {
    const std::string bytes = frame(peer::kPing, "", 0);
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return false;
    char reply[sizeof(peer::Header) + 4];
    std::size_t have = 0;
    pollfd p{fd, POLLIN, 0};
    while (have < sizeof reply && ::poll(&p, 1, 5000) == 1) {
        const ssize_t got = ::recv(fd, reply + have, sizeof reply - have, 0);
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return have == sizeof reply;
}

// Every slot is held by a peer that keeps asking on its one connection, well within the
// idle cut (15 peers and this program's own client, which keeps the connection it was
// answered on). None is cut while nobody else waits; a new peer is let in because the
// connections waiting between two frames give way; the own client, whose kept connection
// is cut among them, is never handed a wrong answer: it asks again on a new connection.
TEST(PeerChannel, AnsweredConnectionsServeTheNextFramesAndGiveWayOnlyToAWaitingPeer) {
    Fixture f;
    f.window(L"kept");
    constexpr int kPeers = 15;
    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    // Connections of the peers that were cut; a cut peer connects again, as a client does.
    std::atomic<int> cuts{0};
    std::vector<std::atomic<int>> answered(kPeers + 1);
    struct Keepers {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Keepers() {
            stop = true;
            for (auto& t : threads) t.join();
        }
    } keepers{stop, {}};
    for (int i = 0; i < kPeers; ++i) {
        keepers.threads.emplace_back([&, i] {
            int fd = -1;
            while (!stop) {
                if (fd < 0) fd = connectTo(ownSocket());
                if (fd < 0 || !pingOn(fd)) {
                    ++cuts;
                    if (fd >= 0) ::close(fd);
                    fd = -1;
                    continue;
                }
                ++answered[i];
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (fd >= 0) ::close(fd);
        });
    }
    keepers.threads.emplace_back([&] {
        while (!stop) {
            auto ping = peerRequest(me(), peer::kPing, {}, 5000);
            std::uint32_t pid = 0;
            if (ping && peer::unpack(*ping, pid) && pid == me()) ++answered[kPeers];
            else ++wrongAnswers;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Each asker in [from, to) is answered three more times (bounded, generously).
    const auto eachAnsweredThreeMore = [&](int from, int to) {
        std::vector<int> base;
        for (int i = from; i < to; ++i) base.push_back(answered[i]);
        for (int round = 0; round < 2000; ++round) {
            bool all = true;
            for (int i = from; i < to; ++i) all = all && answered[i] >= base[i - from] + 3;
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // Connections of earlier tests may still hold a slot for a moment, and a peer kept
    // waiting for it rightly makes the others give way; once they are gone, every slot is
    // held and nobody waits: three answers each go by without a cut.
    bool quiet = false;
    for (int attempt = 0; attempt < 10 && !quiet; ++attempt) {
        const int before = cuts;
        ASSERT_TRUE(eachAnsweredThreeMore(0, kPeers + 1));
        quiet = cuts == before;
    }
    EXPECT_TRUE(quiet) << cuts << " connections cut with nobody waiting";

    const int late = connectTo(ownSocket());
    ASSERT_GE(late, 0);
    // The askers never go idle: only connections giving way can let it in (pingOn waits 5 s).
    EXPECT_TRUE(pingOn(late));
    ::close(late);
    EXPECT_TRUE(eachAnsweredThreeMore(kPeers, kPeers + 1));
    EXPECT_EQ(wrongAnswers, 0);
}

TEST(PeerChannel, APeerOfAnotherUserIsTurnedAway) {
    Fixture f;
    f.window(L"peer");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Worked out before the fork, because ownSocket() asks for the current process id and would
    // name a different socket in the child.
    const std::string path = ownSocket();
    const std::string ping = frame(peer::kPing, "", 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Keep the rights to reach the socket while becoming another user, so that only the
        // program's own check can turn this peer away.
        char verdict = 's';
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) == 0 && ::setresuid(65534, 65534, 65534) == 0) {
            int fd = connectTo(path);
            verdict = 'c';
            if (fd >= 0) {
                ::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
                pollfd p{fd, POLLIN, 0};
                char buf[64];
                verdict = (::poll(&p, 1, 5000) == 1 && ::recv(fd, buf, sizeof buf, 0) <= 0) ? 'd' : 'a';
            }
        }
        ::write(fds[1], &verdict, 1);
        ::_exit(0);
    }
    char verdict = 0;
    ::close(fds[1]);
    // Waits for the child's letter. The parent has closed its own write end, so a child that dies
    // without reporting gives end of file, and a failed assertion, where this would otherwise wait
    // for good.
    ASSERT_EQ(::read(fds[0], &verdict, 1), 1);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    if (verdict == 's') GTEST_SKIP() << "cannot become another user here";
    if (verdict == 'c') GTEST_SKIP() << "another user cannot reach the socket at all";
    EXPECT_EQ(verdict, 'd') << "the other user's ping was answered";
}

namespace {

std::string debugLog() {
    tessaro::base::flushSharedLog(tessaro::device::folder() / "debug.log");
    std::ifstream in(tessaro::device::folder() / "debug.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

peer::MessageFrame messageTo(HWND h, UINT msg, std::uint32_t waitMs = 0) {
    return peer::MessageFrame{reinterpret_cast<std::uintptr_t>(h), msg, waitMs, 0, 0x5EED};
}

}  // namespace

TEST(PeerChannel, AWindowTakesFromOtherProgramsOnlyWhatItNames) {
    Fixture f;
    HWND h = f.window(L"named");
    pump();
    for (UINT allowed : {WM_APP + 0x66, WM_COMMAND + 0, WM_SETTEXT + 0})
        ASSERT_TRUE(ChangeWindowMessageFilterEx(h, allowed, MSGFLT_ALLOW, nullptr));
    clear();
    struct Case {
        UINT msg;
        bool delivered;
    };
    // Named, not named, internal (below WM_APP), named but carrying a pointer, always
    // taken, and standard but not named.
    for (Case c : {Case{WM_APP + 0x66, true}, Case{WM_APP + 0x67, false}, Case{WM_USER + 0x1A0, false},
                   Case{WM_SETTEXT + 0, false}, Case{WM_NULL + 0, true}, Case{WM_DESTROY + 0, false},
                   Case{WM_COMMAND + 0, true}}) {
        EXPECT_EQ(statusOf(peerRequest(me(), peer::kPost, peer::pack(messageTo(h, c.msg)))),
                  c.delivered ? peer::kOk : peer::kRefused)
            << std::hex << c.msg;
        pump();
        bool got = false;
        for (auto& s : take())
            if (s.msg == c.msg && s.lParam == 0x5EED) got = true;
        EXPECT_EQ(got, c.delivered) << std::hex << c.msg;
    }
    // A send of a message it does not name is refused without reaching it, and noted.
    EXPECT_EQ(statusOf(peerRequest(me(), peer::kSend, peer::pack(messageTo(h, WM_USER + 0x1A0))), 8), peer::kRefused);
    EXPECT_NE(debugLog().find("[WINDOW] message 0x5a0 from program " + std::to_string(me())), std::string::npos);
    // Withdrawn, and the platform's own rule back.
    ASSERT_TRUE(ChangeWindowMessageFilterEx(h, WM_APP + 0x66, MSGFLT_DISALLOW, nullptr));
    EXPECT_EQ(statusOf(peerRequest(me(), peer::kPost, peer::pack(messageTo(h, WM_APP + 0x66)))), peer::kRefused);
    ASSERT_TRUE(ChangeWindowMessageFilterEx(h, 0, MSGFLT_RESET, nullptr));
    EXPECT_EQ(statusOf(peerRequest(me(), peer::kPost, peer::pack(messageTo(h, WM_APP + 0x67)))), peer::kOk);
    EXPECT_FALSE(ChangeWindowMessageFilterEx(reinterpret_cast<HWND>(0x10), WM_APP, MSGFLT_ALLOW, nullptr));
    pump();
}

TEST(PeerChannel, ASentMessageHoldsAConnectionNoLongerThanItsSenderWaits) {
    // The window's thread does not get to its messages (busy, or in a box): every sender
    // hears within its own time that its message arrived, more of them than there are
    // connections, and the program goes on answering.
    Fixture f;
    HWND h = f.window(L"busy sender");
    pump();
    clear();
    std::atomic<int> arrived{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 24; ++i)
        senders.emplace_back([&] {
            auto reply = peerRequest(me(), peer::kSend, peer::pack(messageTo(h, WM_APP + 7, 300)), 5000);
            if (statusOf(reply, 8) == peer::kDelivered) ++arrived;
        });
    for (auto& s : senders) s.join();
    EXPECT_EQ(arrived.load(), 24);
    // Senders that hang up at once free their connections at once, though they asked
    // for 30 s each.
    for (int i = 0; i < 16; ++i) {
        int fd = connectTo(ownSocket());
        ASSERT_GE(fd, 0);
        const std::string bytes = frame(peer::kSend, peer::pack(messageTo(h, WM_APP + 8, 30000)), 32);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    std::uint32_t pid = 0;
    auto ping = peerRequest(me(), peer::kPing, {}, 3000);
    EXPECT_TRUE(ping && peer::unpack(*ping, pid) && pid == me());
    // Arrived means handled later: all of them, their answers dropped. (A hung-up
    // sender's message may still be on its way in when the ping is answered.)
    int handled = 0;
    for (int i = 0; i < 500 && handled < 24 + 16; ++i) {
        pump();
        for (auto& s : take()) handled += s.msg == WM_APP + 7 || s.msg == WM_APP + 8;
        if (handled < 24 + 16) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(handled, 24 + 16);
}

TEST(PeerChannel, SentMessagesLeaveNothingOpenOnceHandled) {
    // Answered late or at once, a sent message's wake-up and connection are given back.
    Fixture f;
    HWND h = f.window(L"counted");
    pump();
    clear();
    const auto openFiles = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const int before = openFiles();
    for (int i = 0; i < 200; ++i) {
        auto reply = peerRequest(me(), peer::kSend, peer::pack(messageTo(h, WM_APP + 9, 1)), 2000);
        ASSERT_EQ(statusOf(reply, 8), peer::kDelivered);
    }
    int handled = 0;
    for (int i = 0; i < 500 && handled < 200; ++i) {
        pump();
        for (auto& s : take()) handled += s.msg == WM_APP + 9;
        if (handled < 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(handled, 200);
    // At most the connection this program keeps for its next request and its other end;
    // idle connections of earlier requests end within their idle cut.
    int now = openFiles();
    for (int i = 0; i < 300 && now > before + 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = openFiles();
    }
    EXPECT_LE(now, before + 2);
}

TEST(PeerChannel, ASenderIsNotHeldByABoxItsMessageOpened) {
    Fixture f;
    HWND h = f.window(L"asks");
    pump();
    setReaction([&](HWND w, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (w != h || msg != WM_APP + 9) return 0;
        handled = true;
        return MessageBoxW(h, L"Headset not connected.", L"Asks", MB_OK);
    });
    std::atomic<std::uint32_t> status{99};
    std::thread sender([&] {
        status = statusOf(peerRequest(me(), peer::kSend, peer::pack(messageTo(h, WM_APP + 9, 30000)), 31000), 8);
        // Only now is the box answered: the sender heard before anyone did.
        HWND box = FindWindowW(L"Dialog", L"Asks");
        if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // Serves the send: the box's loop runs here until the sender has answered it.
    while (status == 99) {
        pump();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(status.load(), peer::kDelivered);
    // A send that is answered in time still carries the procedure's result.
    setReaction([&](HWND w, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        handled = w == h && msg == WM_APP + 10;
        return handled ? 77 : 0;
    });
    std::atomic<bool> done{false};
    SendOutcome out{SendOutcome::NotAnswered, 0};
    std::thread quick([&] {
        out = sendToOtherProgram(h, WM_APP + 10, 0, 0, 5000);
        done = true;
    });
    while (!done) {
        pump();
        std::this_thread::yield();
    }
    quick.join();
    EXPECT_EQ(out.delivery, SendOutcome::Answered);
    EXPECT_EQ(out.result, 77);
}

TEST(PeerChannel, AWindowIsListedForOtherProgramsOnlyOnceItIsCreated) {
    // Another top-level window made while the first is still in WM_CREATE lists the
    // program's windows again: the first is not among them yet, so a program that finds
    // it finds it set up.
    Fixture f;
    auto listed = [](const wchar_t* title) {
        for (auto& e : publishedWindows(me()))
            if (e.title == title) return true;
        return false;
    };
    HWND inner = nullptr;
    bool listedWhileCreating = true;
    setReaction([&](HWND, UINT msg, WPARAM, LPARAM lParam, bool&) -> LRESULT {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (msg == WM_CREATE && !inner && cs->lpszName && std::wstring(cs->lpszName) == L"outer") {
            inner = f.window(L"inner");
            listedWhileCreating = listed(L"outer");
        }
        return 0;
    });
    f.window(L"outer");
    setReaction(nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(listed(L"inner"));
    EXPECT_FALSE(listedWhileCreating);
    EXPECT_TRUE(listed(L"outer"));
}
