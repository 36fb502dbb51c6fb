// Runs another process of the phone (registry_peer, tessaro-phone) with its output on
// pipes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tessaro::registry::testing {

class PeerProcess {
public:
    // Starts TESSARO_BIN/registry_peer with the arguments, in the given device folder.
    PeerProcess(const std::vector<std::string>& args, const std::filesystem::path& device)
        : PeerProcess("registry_peer", args, device) {}
    // Starts another program of TESSARO_BIN.
    PeerProcess(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& device);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line of output, or nothing after timeoutMs or at its end.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // Exit code (128 + signal when killed).
    int wait();
    // What the program wrote to stderr (after wait()).
    const std::string& errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string errors_;
    std::string pending_;
};

}  // namespace tessaro::registry::testing
