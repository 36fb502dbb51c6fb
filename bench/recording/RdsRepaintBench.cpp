// From another program's registry write to the radio's reaction: a station name written
// by a second process ("PSName", as the RDS service does) until the main window paints
// the station-name area, through the notification thread and RegistryNotifyRDSName.
//
// The writer is a child forked before anything else runs; it writes one new name each
// time the benchmark asks through a pipe.
#include "app/state/ControlGlobals.h"
#include "bench/registry/BenchDevice.h"
#include "control/Notifications.h"
#include "platform/phone/NewPhone.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_toWriter = -1;
std::atomic<int> g_paints{0};

[[noreturn]] void runWriter(int fromBench) {
    unsigned char request = 0;
    for (unsigned n = 0; ::read(fromBench, &request, 1) == 1; ++n) {
        const std::wstring name = L"ST " + std::to_wstring(n);
        RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name.c_str());
    }
    ::_exit(0);
}

LRESULT CALLBACK BenchMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        ++g_paints;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_RdsNameFromAnotherProgramToRepaint(benchmark::State& state) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BenchMainProc;
    wc.lpszClassName = TESSARO_CLASS_NAME;
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, TESSARO_CLASS_NAME, L"FM Radio", WS_VISIBLE, 0, 0, 240, 348, nullptr, nullptr, nullptr, nullptr);
    g_hMainWnd = hwnd;
    AddRegistryNotification();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (auto _ : state) {
        const int before = g_paints;
        const unsigned char request = 1;
        if (::write(g_toWriter, &request, 1) != 1) state.SkipWithError("the writer has gone");
        while (g_paints == before && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    }
    UnregisterWindow();
    g_hMainWnd = nullptr;
    DestroyWindow(hwnd);
}
BENCHMARK(BM_RdsNameFromAnotherProgramToRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    tessaro::bench::useBenchDevice("recording");
    tessaro::device::ensureNewPhone();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 1;
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(pipeFds[1]);
        runWriter(pipeFds[0]);
    }
    ::close(pipeFds[0]);
    g_toWriter = pipeFds[1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::close(g_toWriter);
    ::waitpid(writer, nullptr, 0);
    return 0;
}
