// CPU used by a process that idles with the radio's eight registrations.
//   bench_registry_idle [SECONDS]     (default 10)
// Starts itself as a child that registers the eight notifications and then waits; prints
// the child's CPU while it waited (its own getrusage) and over its whole life (wait4).
#include "bench/registry/BenchDevice.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Watched {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    DWORD mask;
};

// The registrations the radio makes while it runs.
const Watched kRadio[] = {
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 0xFFFFFFFFu},
    {HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"BatteryTimeout", 0xFFFFFFFFu},
    {HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", 0xFFFFFFFFu},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Status", 0x20030000u},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Keypad", L"SleepToRadio", 0xFFFFFFFFu},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Active Call Count", 0xFFFFFFFFu},
    {HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", 0xFFFFu},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", 0},
};

void ignore(HREGNOTIFY, DWORD, const BYTE*, const UINT) {}

int runChild(int seconds) {
    HREGNOTIFY handles[8] = {};
    for (int i = 0; i < 8; ++i) {
        NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, kRadio[i].mask, {}};
        if (FAILED(RegistryNotifyCallback(kRadio[i].root, kRadio[i].key, kRadio[i].name, ignore, 0, &condition,
                                          &handles[i])))
            return 1;
    }
    // Let the notification thread finish its first look at the registry: the window below
    // is the idle state alone (the whole-life figure includes the start).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    getrusage(RUSAGE_SELF, &after);
    std::printf("idle %d s with 8 registrations: %.3f ms CPU (%.4f %% of a core)\n", seconds,
                (cpuSeconds(after) - cpuSeconds(before)) * 1000,
                (cpuSeconds(after) - cpuSeconds(before)) * 100 / seconds);
    std::fflush(stdout);
    for (HREGNOTIFY h : handles) RegistryCloseNotification(h);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return runChild(std::atoi(argv[2]));
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    tessaro::bench::useBenchDevice("registry-idle");

    const std::string count = std::to_string(seconds);
    char self[] = "/proc/self/exe";
    char childFlag[] = "--child";
    char* childArgv[] = {self, childFlag, const_cast<char*>(count.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, childArgv, environ) != 0) return 1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("child's whole life (start, 8 registrations, idle, exit): %.3f ms CPU\n", cpuSeconds(usage) * 1000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
