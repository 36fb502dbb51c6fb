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
// Reads a spawned program's two pipes together until both close, waits for it and closes
// the pipes' read ends (a pid of 0 or less: an empty Run, the pipes closed).
Run collectRun(pid_t pid, int outFd, int errFd);
std::string bin(const std::string& program);
std::string deviceFolder();
// The device's debug log as kept: the older lines moved to debug.log.1, then debug.log.
std::string debugLog();
// Empties it (both files); the programs write on into the emptied file.
void clearDebugLog();
// Waits (real time, up to timeoutMs) until the debug log holds text; true when it does.
bool waitForLog(const std::string& text, int timeoutMs = 10000);
int countInLog(const std::string& text);
// Waits (real time, bounded) until the log holds text at least n times.
bool waitForCount(const std::string& text, int n, int timeoutMs = 10000);

// The radio's window can be found as soon as it exists, while its creation still builds
// the soft keys and lays the screen out for the orientation: input sent then meets a
// half-built screen. The radio writes this line once the window is created.
inline constexpr const char* kRadioCreated = "InitInstance() g_TessaroSettings.SetEarjackStatus()";
// Waits (bounded) until the radio started after the log held `createdBefore` such lines
// has created its window, e.g. waitForRadioCreated(countInLog(kRadioCreated)) taken
// before the start.
bool waitForRadioCreated(int createdBefore, int timeoutMs = 15000);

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
