// The handler itself only writes the signal's number into a pipe (or, the second time,
// ends the process); a thread reads the pipe and does the window work, because nothing
// of the window system may run inside a signal handler.
#include "platform/entry/EndSignals.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/ProgramWindows.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tessaro::entry {
namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_signals{0};

void onSignal(int sig) {
    if (g_signals.fetch_add(1) > 0) ::_exit(128 + sig);
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

void serveSignals() {
    for (;;) {
        unsigned char b = 0;
        ssize_t n = ::read(g_pipe[0], &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        OutputDebugStringW(L"[PHONE] the program is asked to end (signal)\r\n");
        if (tessaro::window::closeProgramWindows() == 0) ExitProcess(128u + b);
    }
}

}  // namespace

void installEndSignals() {
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    std::thread(serveSignals).detach();
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace tessaro::entry
