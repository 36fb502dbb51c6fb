// The dialogs' hot paths: the channel list painted with 150 rows (budget 1 ms, as its
// scroll timers ask for a paint every millisecond), one glide tick with its paint, the
// options page, and the CPU of a ten-second glide-and-bounce sequence.
#include "app/state/ControlGlobals.h"
#include "app/state/MainSkin.h"
#include "channels/ChannelListManager.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/main/MainScreen.h"
#include "ui/support/ImageUtil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The page under test, shared by Open and HostProc. Open sets it before creating the window, so
// messages sent during creation already reach the page's procedure; a window left open would get
// the next page's procedure.
DLGPROC g_proc = nullptr;

// Plays the dialog manager's part: a nonzero result from the page's procedure means handled, and
// anything else falls through to DefWindowProcW.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_proc && g_proc(hwnd, message, wParam, lParam)) return TRUE;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The static initializer runs the setup once per process, so all benchmarks here share the fonts,
// bitmaps, window class and channel list.
void Prepare() {
    static const bool prepared = [] {
        setenv("TESSARO_DISPLAY", "none", 1);
        g_hInstance = GetModuleHandleW(nullptr);
        CImageUtil::GetInstance()->m_hInstance = g_hInstance;
        SHInitExtraControls();
        CreateMainFonts();
        LoadMainBitmaps();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"BenchHost";
        RegisterClassW(&wc);
        g_ChannelManager.ClearChannelList();
        // Frequencies run from 8750 in steps of 10 up to 10240, with no presets and no names.
        for (int i = 0; i < 150; ++i) g_ChannelManager.AddChannel(FALSE, 0, 8750 + static_cast<DWORD>(i) * 10, L"");
        return true;
    }();
    (void)prepared;
}

HWND Open(DLGPROC proc) {
    Prepare();
    g_proc = proc;
    HWND hwnd = CreateWindowExW(0, L"BenchHost", L"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, g_hInstance, nullptr);
    // CreateWindowExW does not send WM_INITDIALOG as the dialog functions do, so the page gets it
    // by hand.
    proc(hwnd, WM_INITDIALOG, 0, 0);
    return hwnd;
}

// Empties the thread's queue without waiting, including a paint that one of the dispatched
// messages asks for.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void BM_ChannelsPaint150Rows(benchmark::State& state) {
    HWND hwnd = Open(ChannelsMainProc);
    // Set after Open, so that the page's initialization cannot overwrite it.
    g_fScrollPos = -2000.0f;
    for (auto _ : state) {
        // UpdateWindow paints only when something is invalid, so each pass must invalidate the
        // whole window first.
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_ChannelsPaint150Rows)->Unit(benchmark::kMicrosecond);

void BM_ChannelsDeleteModePaint150Rows(benchmark::State& state) {
    HWND hwnd = Open(ChannelsMainProc);
    // Sent, not posted, so the command has been handled before the timed loop starts.
    SendMessageW(hwnd, WM_COMMAND, ID_MENU_DELETE_MODE, 0);
    g_fScrollPos = -2000.0f;
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_ChannelsDeleteModePaint150Rows)->Unit(benchmark::kMicrosecond);

// One tick of a long glide: the timer message, the step and the repaint it asks for.
void BM_GlideTick(benchmark::State& state) {
    // Made before the window, so that its timers run on virtual time and no tick comes due by
    // itself.
    tessaro::kernel::ScopedVirtualClock clock(1000);
    HWND hwnd = Open(ChannelsMainProc);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from the same position and speed; otherwise later passes would measure
        // a slower or finished glide.
        g_fScrollPos = -1000.0f;
        g_fReleasePos = -1000.0f;
        g_fLastMoveDelta = -1000.0f;
        SetTimer(hwnd, ID_TIMER_GLIDE, 1, nullptr);
        Pump();
        state.ResumeTiming();
        // One virtual millisecond makes the 1 ms timer due; Pump then delivers the tick and its
        // repaint.
        tessaro::kernel::advanceVirtualClock(1);
        Pump();
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_GlideTick)->Unit(benchmark::kMicrosecond);

void BM_OptionsPaint(benchmark::State& state) {
    HWND hwnd = Open(OptionsMainProc);
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_OptionsPaint)->Unit(benchmark::kMicrosecond);

// A memcpy of a portrait frame's bytes, the yardstick the paints are set against in the
// same run.
void BM_FrameMemcpy(benchmark::State& state) {
    const std::size_t n = 240u * 348u;
    std::vector<std::uint32_t> a(n, 0x202020u), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Ten seconds of real time: a flick every second that glides past the end and bounces
// back, with every tick painted. Reports the CPU share of one core.
void BM_GlideAndBounceCpu10s(benchmark::State& state) {
    HWND hwnd = Open(ChannelsMainProc);
    for (auto _ : state) {
        const std::clock_t cpu0 = std::clock();
        const DWORD start = GetTickCount();
        constexpr UINT_PTR kFlickTimer = 900;
        auto flick = [hwnd] {
            g_fScrollPos = -7000.0f;
            g_fReleasePos = -7000.0f;
            g_fLastMoveDelta = -150.0f;
            // Setting a timer that is still running restarts it, so repeated flicks do not pile up
            // timers.
            SetTimer(hwnd, ID_TIMER_GLIDE, 1, nullptr);
        };
        flick();
        SetTimer(hwnd, kFlickTimer, 1000, nullptr);
        MSG msg;
        // The unsigned difference stays right when the tick count wraps. GetMessageW blocks, but
        // the flick timer wakes it at least about once a second, so the time check is reached.
        while (GetTickCount() - start < 10000 && GetMessageW(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_TIMER && msg.wParam == kFlickTimer) flick();
            DispatchMessageW(&msg);
        }
        KillTimer(hwnd, kFlickTimer);
        // std::clock counts the whole process's CPU time: 0.5 s used over the ten seconds gives 5
        // percent.
        state.counters["cpu_percent"] = 100.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC / 10.0;
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_GlideAndBounceCpu10s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
