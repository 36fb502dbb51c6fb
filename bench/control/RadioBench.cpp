// End-to-end figures of the radio program on a headless phone: start until another
// program finds its window and until the console gets its first screen, a control
// message's seek until the new frequency is stored, and a whole-band scan.
#include "platform/base/SharedLogFile.h"
#include "../registry/BenchDevice.h"

#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "control/Workers.h"
#include "platform/kernel/Kernel.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "radio/DeviceHandles.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A device folder per benchmark, side by side under the folder this program was given
// (useBenchDevice points TESSARO_DEVICE at the folder it makes, so it is read once here).
std::filesystem::path benchDevice(const char* name) {
    static const std::string base = [] {
        const char* b = std::getenv("TESSARO_DEVICE");
        return std::string(b && *b ? b : "");
    }();
    // Made once per run: repetitions of a benchmark reuse its folder, whose registry this
    // program already has open.
    static std::map<std::string, std::filesystem::path> made;
    if (auto it = made.find(name); it != made.end()) {
        tessaro::device::setFolder(it->second);
        ::setenv("TESSARO_DEVICE", it->second.c_str(), 1);
        return it->second;
    }
    if (base.empty()) ::unsetenv("TESSARO_DEVICE"); else ::setenv("TESSARO_DEVICE", base.c_str(), 1);
    return made[name] = tessaro::bench::useBenchDevice(name);
}

std::string binFolder() {
    const char* b = std::getenv("TESSARO_BIN");
    if (b) return b;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

pid_t spawnProgram(const std::string& program, std::vector<std::string> args = {}) {
    std::string path = binFolder() + "/" + program;
    std::vector<char*> argv{path.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void headless() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
}

HWND waitForRadio(int timeoutMs = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (HWND h = FindWindowW(L"FM Radio", nullptr)) return h;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
}

void closeRadio(HWND h, pid_t pid) {
    PostMessageW(h, WM_CLOSE, 0, 0);
    waitExit(pid);
}

void BM_StartToWindowFound(benchmark::State& state) {
    benchDevice("radio-start");
    headless();
    tessaro::device::ensureNewPhone();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        pid_t pid = spawnProgram("tessaro");
        HWND h = waitForRadio();
        const auto t1 = Clock::now();
        if (!h) {
            state.SkipWithError("the radio did not come up");
            ::kill(pid, SIGKILL);
            waitExit(pid);
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        closeRadio(h, pid);
    }
}
BENCHMARK(BM_StartToWindowFound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The console's screenshot succeeds once the shell has composed and presented a frame of
// the program; the figure includes one console start (about 5 ms, see ConsoleScreenshot).
void BM_StartToFirstScreenshot(benchmark::State& state) {
    auto folder = benchDevice("radio-frame");
    headless();
    tessaro::device::ensureNewPhone();
    const std::string shot = (folder / "shot.png").string();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        pid_t pid = spawnProgram("tessaro");
        for (;;) {
            if (waitExit(spawnProgram("tessaro-phone", {"screenshot", shot})) == 0) break;
            if (Clock::now() - t0 > std::chrono::seconds(10)) break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (HWND h = waitForRadio()) closeRadio(h, pid);
    }
}
BENCHMARK(BM_StartToFirstScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ConsoleScreenshot(benchmark::State& state) {
    auto folder = benchDevice("radio-shot");
    headless();
    tessaro::device::ensureNewPhone();
    pid_t pid = spawnProgram("tessaro");
    HWND h = waitForRadio();
    const std::string shot = (folder / "shot.png").string();
    for (auto _ : state) waitExit(spawnProgram("tessaro-phone", {"screenshot", shot}));
    if (h) closeRadio(h, pid);
}
BENCHMARK(BM_ConsoleScreenshot)->Unit(benchmark::kMillisecond)->Iterations(10);

// WM_TESSARO_SEEKUP from this program to the radio's window until "Frequency" holds the
// station the seek stopped on, with a tuner that takes no time per step.
void BM_SeekUpMessageToFrequencyStored(benchmark::State& state) {
    auto folder = benchDevice("radio-seek");
    headless();
    std::ofstream(folder / "air.conf") << "seek-step-ms 0\n"
                                          "station 88.10 60 tone:440 A\n"
                                          "station 95.00 60 tone:550 B\n"
                                          "station 104.00 60 tone:660 C\n";
    tessaro::device::ensureNewPhone();
    pid_t pid = spawnProgram("tessaro");
    HWND h = waitForRadio();
    if (!h) {
        state.SkipWithError("the radio did not come up");
        return;
    }
    const wchar_t* key = L"System\\State\\Velmora\\Tessaro";
    for (auto _ : state) {
        DWORD before = 0;
        RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, L"Frequency", &before);
        const auto t0 = Clock::now();
        PostMessageW(h, WM_TESSARO_SEEKUP, 0, 0);
        DWORD now = before;
        while (now == before && Clock::now() - t0 < std::chrono::seconds(5)) {
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, L"Frequency", &now);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    closeRadio(h, pid);
}
BENCHMARK(BM_SeekUpMessageToFrequencyStored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The scan workers of this process, started once on the air `stations` describes (one
// line per station); later calls put a new air on and reopen the tuner so it reads it.
// Seeks take no time. Returns the event a finished scan signals.
HANDLE scanWorkers(const std::string& stations) {
    static const std::filesystem::path folder = benchDevice("radio-scan");
    static HANDLE hDone = nullptr;
    std::ofstream(folder / "air.conf") << "seek-step-ms 0\n" << stations;
    if (!hDone) {
        tessaro::device::ensureNewPhone();
        g_TessaroSettings.SetSystemVolume();
        g_TessaroSettings.GetInitSettings();
        g_FreqTrackbar.SetRange(static_cast<LONG>(g_TessaroSettings.GetMinFrequency()),
                                static_cast<LONG>(g_TessaroSettings.GetMaxFrequency()), 10);
        g_TessaroDrvInterface.TurnOn(1);
        StartWorkers(nullptr);
        hDone = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");
    } else {
        // The workers are idle between scans: the next command opens the device anew.
        tessaro::radio::dropCommandHandle(tessaro::radio::commandHandle());
        g_TessaroDrvInterface.TurnOn(1);
    }
    return hDone;
}

// The tuner's seeks in its trace since it was last emptied.
int seeksInTrace() {
    tessaro::base::flushSharedLog(tessaro::device::folder() / "FMR1.trace");
    std::ifstream in(tessaro::device::folder() / "FMR1.trace");
    std::string line;
    int seeks = 0;
    while (std::getline(in, line)) seeks += line.find(" SEEK ") != std::string::npos;
    return seeks;
}

// Scans one after another; the counters give the seeks of one scan and the time of one
// seek, so scans that take different numbers of steps compare step for step.
void runScans(benchmark::State& state, HANDLE hDone) {
    tessaro::base::flushSharedLog(tessaro::device::folder() / "FMR1.trace");
    std::ofstream(tessaro::device::folder() / "FMR1.trace", std::ios::trunc).close();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        g_ChannelManager.ClearChannelList();
        SetEvent(g_hSelfTuneStartEvent);
        if (WaitForSingleObject(hDone, 30000) != WAIT_OBJECT_0) state.SkipWithError("the scan did not end");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int seeks = seeksInTrace();
    state.counters["channels"] = static_cast<double>(g_ChannelManager.GetAllChannelCnt());
    if (seeks > 0 && state.iterations() > 0) {
        state.counters["seeks"] = static_cast<double>(seeks) / static_cast<double>(state.iterations());
        state.counters["ms_per_seek"] = seconds * 1e3 / seeks;
    }
}

// A scan of the whole Europe band with a station on every megahertz.
void BM_WholeBandScan(benchmark::State& state) {
    std::string air;
    for (int mhz = 88; mhz <= 107; ++mhz) air += "station " + std::to_string(mhz) + ".10 60 tone:440\n";
    runScans(state, scanWorkers(air));
}
BENCHMARK(BM_WholeBandScan)->Unit(benchmark::kMillisecond)->Iterations(5);

// A scan of an air with 0, 1 or 2 stations: with one, every seek from it goes round the
// band back to it; the scan should cost what the others cost.
void BM_BandScanStations(benchmark::State& state) {
    static const char* const kStations[] = {"95.00 60 tone:440 A\n", "101.00 60 tone:550 B\n"};
    std::string air;
    for (int i = 0; i < state.range(0); ++i) air += std::string("station ") + kStations[i];
    runScans(state, scanWorkers(air));
}
BENCHMARK(BM_BandScanStations)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
