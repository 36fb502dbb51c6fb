/*
 * Runs the phone's programs as child processes and gives tests two views of them: their output
 * through pipes, and the device's debug log. phone() runs to the end through collectRun(), while
 * spawn() returns a Child that the test reads with readUntil() and ends with wait(). The log
 * helpers all read through debugLog(), which flushes the shared log first and rereads the kept
 * text on every call, so the waits are plain polling loops. The program and device folders come
 * from the environment each time they are asked for.
 */
#include "tests/support/PhoneSession.h"

#include "platform/base/SharedLogFile.h"


#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

// An unset variable becomes an empty string, as a std::string cannot be built from a null pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The pointers borrow the text of program and args, so both must outlive the spawn call that uses
// the result. The closing null marks the end of the list.
std::vector<char*> argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> v;
    v.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Stops at end of file or on an error. On a non-blocking descriptor an empty pipe counts as an
// error too, so this returns even if some process still holds the write end.
void drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        into.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string bin(const std::string& program) { return env("TESSARO_BIN") + "/" + program; }
std::string deviceFolder() { return env("TESSARO_DEVICE"); }

Run collectRun(pid_t pid, int outFd, int errFd) {
    Run r;
    if (pid > 0) {
        // Both pipes are read together so neither fills up.
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        // Pipes not yet at their end. poll() skips negative descriptors, so setting a finished one
        // to -1 takes it out of the set.
        int open = 2;
        // The 30 seconds limit one silence, not the whole run: each output starts them again.
        while (open > 0 && ::poll(fds, 2, 30000) > 0) {
            for (auto& f : fds) {
                // A closed write end may show as POLLHUP alone, and the read that returns 0 is
                // what retires the pipe.
                if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                ssize_t n = ::read(f.fd, buf, sizeof buf);
                if (n <= 0) {
                    f.fd = -1;
                    --open;
                } else {
                    (f.fd == outFd ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit code 3 gives 3; a program ended by a signal gives -1, the same as one that never
        // started.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(outFd);
    ::close(errFd);
    return r;
}

Run phone(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    std::string program = bin("tessaro-phone");
    auto v = argv(program, args);
    pid_t pid = -1;
    // The pid is unspecified after a failed spawn, so it is set to the value collectRun() takes as
    // not started.
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, v.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends have to be closed by now: with a copy open here the pipes would not
    // reach end of file.
    return collectRun(pid, out[0], err[0]);
}

std::string debugLog() {
    const std::filesystem::path current = deviceFolder() + "/debug.log";
    tessaro::base::flushSharedLog(current);
    std::stringstream s;
    // Older part first, so the text keeps the order in which it was written.
    for (const auto& part : {tessaro::base::olderLogPath(current), current}) {
        std::ifstream in(part, std::ios::binary);
        // Inserting an empty file's buffer would set the stream's fail bit, and an empty older
        // part would then lose the current one.
        if (in && in.peek() != std::ifstream::traits_type::eof()) s << in.rdbuf();
    }
    return s.str();
}

void clearDebugLog() {
    const std::filesystem::path current = deviceFolder() + "/debug.log";
    tessaro::base::flushSharedLog(current);
    std::error_code ec;
    // With the error code, a missing older log does not throw.
    std::filesystem::remove(tessaro::base::olderLogPath(current), ec);
    // Truncated in place rather than removed, so a program that has the file open stays on the
    // same file.
    std::ofstream(current, std::ios::trunc);
}

// Text logged before the call matches as well. The log is checked at least once, even with a
// timeout of 0.
bool waitForLog(const std::string& text, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (debugLog().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int countInLog(const std::string& text) {
    std::string log = debugLog();
    int n = 0;
    // The search goes on one character after each match, so overlapping ones count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// n is counted from the start of the kept log, not from the call.
bool waitForCount(const std::string& text, int n, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (countInLog(text) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// With 2 such lines before the start this waits for the third, so the log must not be cleared in
// between.
bool waitForRadioCreated(int createdBefore, int timeoutMs) {
    return waitForCount(kRadioCreated, createdBefore + 1, timeoutMs);
}

// The program is a path, such as bin() returns, as posix_spawn does not search PATH. Only stdout
// is piped; stderr stays the test's own.
Child spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    int out[2];
    Child c;
    if (::pipe(out) != 0) return c;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (auto& e : extraEnv) envStrings.push_back(e);
    std::vector<char*> envp;
    // Pointers are taken once the list is complete, since a growing vector may move its strings.
    for (auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    auto v = argv(program, args);
    if (posix_spawn(&c.pid, program.c_str(), &fa, nullptr, v.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    c.out = out[0];
    ::fcntl(c.out, F_SETFL, O_NONBLOCK);
    return c;
}

// Returns what was read whether or not the text came, so the caller has to check. Output read past
// the text is in the result too and is not kept for the next call.
std::string Child::readUntil(const std::string& text, int timeoutMs) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{out, POLLIN, 0};
        // Short waits let the loop look at the deadline while the program is silent.
        if (::poll(&p, 1, 50) > 0) {
            char buf[1024];
            ssize_t n = ::read(out, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            else if (n == 0) break;
        }
    }
    return got;
}

int Child::wait(int timeoutMs) {
    if (pid <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // WNOHANG keeps the wait bounded; a blocking call could not be given up at the deadline.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            pid = -1;
            if (out >= 0) ::close(out);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The pid may be reused once reaped, so it is forgotten; a second wait() returns -1 at once.
    pid = -1;
    std::string rest;
    if (out >= 0) {
        drain(out, rest);
        ::close(out);
        out = -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
