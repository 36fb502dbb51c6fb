// The check tool as a process: from its start to the first command the tuner serves, and
// from the start of a second copy until the first one has ended. Real processes on the
// device folder of TESSARO_DEVICE (a bench folder of its own; it is set up on first use).
//   TESSARO_DEVICE=/tmp/db build/default/bin/bench_diag --benchmark_repetitions=5
#include "platform/base/SharedLogFile.h"
#include "platform/base/DeviceFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string binDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

pid_t startDiag(const std::string& command) {
    const std::string program = binDir() + "/tessarodiag";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(command.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

std::filesystem::path tracePath() { return tessaro::device::folder() / "FMR1.trace"; }

// Waits (up to 10 s) until the tuner has served a command of that process.
bool waitForCommandOf(pid_t pid) {
    const std::string mark = " " + std::to_string(pid) + " tessarodiag ";
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        tessaro::base::flushSharedLog(tracePath());
        std::ifstream in(tracePath());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find(mark) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void endDiag(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void prepare() {
    // The first program of a new folder sets the phone up; that is not what is measured.
    static bool once = [] {
        const pid_t pid = startDiag("00");
        waitForCommandOf(pid);
        endDiag(pid);
        return true;
    }();
    (void)once;
    std::filesystem::remove(tracePath());
}

// Includes the 50 ms the tool waits before it opens the driver.
void BM_StartToFirstDriverCommand(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t pid = startDiag("01036B0A01");
        const bool served = waitForCommandOf(pid);
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        endDiag(pid);
        if (!served) state.SkipWithError("the tool sent nothing");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToFirstDriverCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The first copy turns the radio off (and sleeps 50 ms after it) and quits.
void BM_SecondCopyToFirstGone(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        const pid_t first = startDiag("01036B0A01");
        if (!waitForCommandOf(first)) state.SkipWithError("the first copy sent nothing");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its command applied
        const auto start = Clock::now();
        const pid_t second = startDiag("0103840500");
        ::waitpid(first, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        endDiag(second);
    }
}
BENCHMARK(BM_SecondCopyToFirstGone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
