/*
 * Starts a second program with its output and error streams on pipes and reads them line by line.
 * The constructor prepares environment, arguments and pipes, and the read calls share one routine
 * that keeps unfinished text between calls. wait collects the remaining error text and the exit
 * code; the destructor kills a program that has not been waited for.
 */
#include "tests/support/PeerProcess.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaro::testing {

PeerProcess::PeerProcess(const std::string& name, const std::vector<std::string>& args,
                         const std::filesystem::path& device) {
    const char* bin = std::getenv("TESSARO_BIN");
    const std::string program = std::string(bin ? bin : ".") + "/" + name;
    std::vector<std::string> env;
    // The inherited device setting is left out so that the one added below is the single entry of
    // that name in the child.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TESSARO_DEVICE=", 15) != 0) env.emplace_back(*e);
    env.push_back("TESSARO_DEVICE=" + device.string());

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers are taken once env is complete, since adding another string could move the
    // earlier ones.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int outFds[2], errFds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made as descriptors
    // 1 and 2 stay open there.
    if (::pipe2(outFds, O_CLOEXEC) != 0) return;
    if (::pipe2(errFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errFds[1], 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFds[1]);
    ::close(errFds[1]);
    out_ = outFds[0];
    err_ = errFds[0];
}

PeerProcess::~PeerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
}

std::optional<std::string> PeerProcess::readLineOf(int fd, std::string& pending, int timeoutMs) {
    for (;;) {
        // Buffered text is searched before reading, because one read can bring several lines: from
        // "a\nb\n" the first call returns a and the next returns b without touching the pipe.
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd p{fd, POLLIN, 0};
        // The timeout applies to each wait for data, so a line arriving in pieces can take longer
        // in total.
        if (fd < 0 || ::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> PeerProcess::readLine(int timeoutMs) { return readLineOf(out_, pending_, timeoutMs); }

std::optional<std::string> PeerProcess::readErrorLine(int timeoutMs) {
    std::optional<std::string> line = readLineOf(err_, pendingErrors_, timeoutMs);
    if (line) errors_ += *line + "\n";
    return line;
}

int PeerProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Messages are short: the pipe held them all while the program ran.
    char buffer[4096];
    ssize_t n;
    while (err_ >= 0 && (n = ::read(err_, buffer, sizeof buffer)) > 0) errors_.append(buffer, static_cast<std::size_t>(n));
    // Marks the process as collected: a second wait returns -1 and the destructor does not signal
    // a process id that may have been reused.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tessaro::testing
