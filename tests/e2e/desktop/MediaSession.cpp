/*
 * Starts programs with a changed environment, collects how they end, reads process facts from
 * /proc and questions a message bus. startProgram leaves its program running with output in a
 * file, while runTool gathers the output through pipes; both start it through spawnWith. Bus runs
 * a new dbus-send for each question and searches the printed reply, so it holds no connection of
 * its own.
 */
#include "MediaSession.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

// An inherited entry is dropped when changes names it, and a null value adds nothing back. With
// DISPLAY=:0 inherited, the value :5 gives DISPLAY=:5, and null leaves no DISPLAY at all.
std::vector<std::string> environmentWith(const EnvChanges& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (auto& [name, value] : changes) replaced = replaced || name == key;
        if (!replaced) out.push_back(entry);
    }
    for (auto& [name, value] : changes)
        if (value) out.push_back(name + "=" + value);
    return out;
}

pid_t spawnWith(const std::vector<std::string>& argv, const EnvChanges& env, posix_spawn_file_actions_t* fa) {
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> envp, args;
    // These pointers lead into envStrings, which must not change or go away before the spawn.
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawnp takes non-const pointers, so the arguments are copied to strings that can
    // provide them.
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], fa, nullptr, args.data(), envp.data()) != 0) return -1;
    return pid;
}

}  // namespace

pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env,
                   const std::string& outputFile) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open, since it duplicates the new descriptor 1. Sharing one open file also
    // shares the write position, so the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawnWith(argv, env, &fa);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Reaps the process, so it succeeds once per pid. An exit gives its code, a signal 128 plus its
// number (SIGTERM gives 143), and -1 means no ending was collected in time.
int waitExit(pid_t pid, int timeoutMs) {
    int status = 0;
    bool ended = within(timeoutMs, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

Run runTool(const std::vector<std::string>& argv, const EnvChanges& env) {
    int out[2], err[2];
    Run r;
    if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    pid_t pid = spawnWith(argv, env, &fa);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now; left open, they would keep the pipes from ever
    // reaching end of file.
    return collectRun(pid, out[0], err[0]);
}

std::vector<pid_t> childrenOf(pid_t pid) {
    // For a process that is gone the file does not open and the list is empty, just as for one
    // without children.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> v;
    for (pid_t c; in >> c;) v.push_back(c);
    return v;
}

namespace {
// The fields of /proc/PID/stat after the program's name: state, parent, ...
std::istringstream statFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name stands in parentheses and may itself contain some, so the last one counts: 42 (a)
    // b) S 1 leaves S 1.
    std::size_t close = all.rfind(')');
    return std::istringstream(close == std::string::npos ? std::string() : all.substr(close + 1));
}
}  // namespace

bool alive(pid_t pid) {
    std::istringstream f = statFields(pid);
    std::string state;
    // A zombie still has its entry in /proc but counts as ended; with no entry the read fails,
    // which is false too.
    return (f >> state) && state != "Z" && state != "X";
}

pid_t parentOf(pid_t pid) {
    std::istringstream f = statFields(pid);
    std::string state;
    // Stays -1 when the process is gone, as nothing can be read then.
    pid_t parent = -1;
    f >> state >> parent;
    return parent;
}

Run Bus::send(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"dbus-send", address_.empty() ? "--session" : "--bus=" + address_,
                                  "--print-reply=literal", "--reply-timeout=5000"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runTool(argv);
}

bool Bus::hasOwner(const std::string& name) const {
    Run r = send({"--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    // A call that fails also counts as not owned.
    return r.code == 0 && r.out.find("true") != std::string::npos;
}

bool Bus::waitOwner(const std::string& name, bool owned, int timeoutMs) const {
    return within(timeoutMs, [&] { return hasOwner(name) == owned; });
}

pid_t Bus::ownerPid(const std::string& name) const {
    Run r = send({"--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name});
    std::size_t at = r.out.find("uint32 ");
    // The 7 skips the type and its space, so uint32 4312 gives 4312.
    return r.code == 0 && at != std::string::npos ? static_cast<pid_t>(std::atol(r.out.c_str() + at + 7)) : -1;
}

}  // namespace e2e
