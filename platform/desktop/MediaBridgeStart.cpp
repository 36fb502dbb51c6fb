#include "platform/desktop/MediaBridgeStart.h"

#include "platform/desktop/SessionBusAddress.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaro::desktop {
namespace {

// The bridge reads its end of the pipe as this descriptor.
constexpr int kWatchFd = 3;

std::filesystem::path bridgeProgram() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path() / "tessaro-mpris";
}

}  // namespace

void startMediaBridge() {
    if (!sessionBusAddress()) return;
    const std::filesystem::path program = bridgeProgram();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) return;

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // Kept away from the descriptor it becomes in the bridge: a dup2 onto itself would
    // leave close-on-exec set.
    int readEnd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
    ::close(ends[0]);
    if (readEnd < 0) {
        ::close(ends[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, readEnd, kWatchFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A process group of its own: Ctrl+C in the terminal is the program's to handle; the
    // bridge follows when the program has ended.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string pid = std::to_string(::getpid());
    std::string fd = std::to_string(kWatchFd);
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>("--radio-pid"), pid.data(), const_cast<char*>("--watch-fd"),
                    fd.data(), nullptr};
    pid_t child = -1;
    int rc = ::posix_spawn(&child, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(readEnd);
    if (rc != 0) {
        ::close(ends[1]);
        return;
    }
    // ends[1] stays open, unwritten, for the rest of the program's life. The bridge may
    // end first (its bus went away, another player holds the name, it crashed): it is
    // reaped here so it leaves no zombie behind.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace tessaro::desktop
