// Runs tessaro-phone and the programs of the phone for the end-to-end tests, on the test's own
// device folder, and reads the device's debug log.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace e2e {

struct Run {
    int code = -1;
    std::string out;
    std::string err;
};

Run phone(const std::vector<std::string>& args);
std::string bin(const std::string& program);
std::string deviceFolder();
// The device's debug log as kept: the older lines moved to debug.log.1, then debug.log.
std::string debugLog();
// Empties it (both files); the programs write on into the emptied file.
void clearDebugLog();
// Waits (real time, up to timeoutMs) until the debug log holds text; true when it does.
bool waitForLog(const std::string& text, int timeoutMs = 5000);
int countInLog(const std::string& text);
// Waits (real time, bounded) until the log holds text at least n times.
bool waitForCount(const std::string& text, int n, int timeoutMs = 5000);

// A program started in the background with its stdout on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string readUntil(const std::string& text, int timeoutMs);
    // Waits for it to end; kills it after timeoutMs. Returns its exit status or -1.
    int wait(int timeoutMs);
};
Child spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env = {});

}  // namespace e2e
