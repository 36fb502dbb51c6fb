// What the media-player tests need beyond the console: programs started with their own
// environment and output file, processes looked at through /proc, and the session bus
// read with dbus-send.
#pragma once

#include "tests/support/PhoneSession.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace e2e {

// Environment changes for a started program: a value, or nothing to remove the variable.
using EnvChanges = std::vector<std::pair<std::string, const char*>>;

// Starts program with stdout and stderr into outputFile; -1 when it could not start.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env,
                   const std::string& outputFile);
// Waits (bounded) for a child of this test to end: its exit code, 128 + signal, or -1.
int waitExit(pid_t pid, int timeoutMs = 8000);
// Runs program to its end with its output; the environment changed as asked.
Run runTool(const std::vector<std::string>& argv, const EnvChanges& env = {});

// The children of pid's main thread, zombies too.
std::vector<pid_t> childrenOf(pid_t pid);
bool alive(pid_t pid);
pid_t parentOf(pid_t pid);
// Polls (bounded) until predicate holds; true when it did.
template <typename F>
bool within(int timeoutMs, F predicate);

// The session bus of this test (busAddress empty) or another one.
class Bus {
public:
    explicit Bus(std::string address = {}) : address_(std::move(address)) {}
    // dbus-send with a literal reply.
    Run send(const std::vector<std::string>& args) const;
    bool hasOwner(const std::string& name) const;
    bool waitOwner(const std::string& name, bool owned, int timeoutMs = 10000) const;
    pid_t ownerPid(const std::string& name) const;

private:
    std::string address_;
};

}  // namespace e2e

#include <chrono>
#include <thread>

template <typename F>
bool e2e::within(int timeoutMs, F predicate) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
