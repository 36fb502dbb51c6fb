// Runs another program of the phone (a test peer, tessaro-phone) in a given device folder,
// with its output on pipes, for tests that need a second process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tessaro::testing {

class PeerProcess {
public:
    // Starts the program TESSARO_BIN/<program> with the arguments.
    PeerProcess(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& device);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line of output, or nothing after timeoutMs or at its end.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // The same for its standard error (the lines read are kept in errors() too).
    std::optional<std::string> readErrorLine(int timeoutMs = 10000);
    // Exit code (128 + signal when killed).
    int wait();
    // The program's process id while it runs (-1 when it could not start).
    pid_t pid() const { return pid_; }
    // What the program wrote to stderr (after wait()).
    const std::string& errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string errors_;
    std::string pending_;
    std::string pendingErrors_;

    static std::optional<std::string> readLineOf(int fd, std::string& pending, int timeoutMs);
};

}  // namespace tessaro::testing
