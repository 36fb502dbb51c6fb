// Window-system figures: post-to-dispatch on one thread and across threads, a send across
// threads, a private message from another program to the window procedure (as the console
// sends WM_TESSARO_*), and the display thread's frame composed and presented headless.
#include "platform/kernel/Kernel.h"
#include "platform/shell/DesktopWindow.h"
#include "platform/shell/ScreenPresenter.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<long> g_handled{0};

LRESULT CALLBACK countingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_APP && msg <= 0xBFFF) {
        ++g_handled;
        return static_cast<LRESULT>(w) + 1;
    }
    return DefWindowProcW(h, msg, w, l);
}

void registerClass(const wchar_t* name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = countingProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND hiddenWindow(const wchar_t* cls, const wchar_t* title) {
    return CreateWindowExW(0, cls, title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void BM_PostToDispatchSameThread(benchmark::State& state) {
    registerClass(L"BenchSame");
    HWND h = hiddenWindow(L"BenchSame", L"same");
    MSG m;
    for (auto _ : state) {
        PostMessageW(h, WM_APP + 1, 0, 0);
        GetMessageW(&m, nullptr, 0, 0);
        DispatchMessageW(&m);
    }
    DestroyWindow(h);
}
BENCHMARK(BM_PostToDispatchSameThread)->UseRealTime();

// A window on another thread posts each message straight back: one iteration is a post
// there and a post back, each from the poster to the other loop's window procedure.
struct Echo {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    std::thread thread;
    HWND replyTo = nullptr;
    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        if (msg == WM_APP + 2) {
            PostMessageW(reinterpret_cast<HWND>(l), WM_APP + 3, w, 0);
            return 0;
        }
        if (msg == WM_APP + 4) return static_cast<LRESULT>(w) * 2;
        return DefWindowProcW(h, msg, w, l);
    }
    Echo() {
        thread = std::thread([this] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = proc;
            wc.lpszClassName = L"BenchEcho";
            RegisterClassW(&wc);
            HWND h = hiddenWindow(L"BenchEcho", L"echo");
            window = h;
            MSG m;
            while (!stop && GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
            DestroyWindow(h);
        });
        while (!window) std::this_thread::yield();
    }
    ~Echo() {
        stop = true;
        PostMessageW(window, WM_NULL, 0, 0);
        thread.join();
    }
};

void BM_PostRoundTripAcrossThreads(benchmark::State& state) {
    registerClass(L"BenchHome");
    HWND home = hiddenWindow(L"BenchHome", L"home");
    Echo echo;
    MSG m;
    for (auto _ : state) {
        PostMessageW(echo.window, WM_APP + 2, 0, reinterpret_cast<LPARAM>(home));
        do {
            GetMessageW(&m, nullptr, 0, 0);
            DispatchMessageW(&m);
        } while (m.message != WM_APP + 3);
    }
    state.counters["s_per_post"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyWindow(home);
}
BENCHMARK(BM_PostRoundTripAcrossThreads)->UseRealTime();

void BM_SendAcrossThreads(benchmark::State& state) {
    Echo echo;
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(echo.window, WM_APP + 4, 21, 0));
}
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

// The other program: a window of class "FM Radio" in a child process, found and sent to
// as the console does (FindWindowW through the window directory, then SendMessageW).
pid_t g_child = -1;

void startRadioStandIn() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    g_child = ::fork();
    if (g_child == 0) {
        ::close(ready[0]);
        registerClass(L"FM Radio");
        HWND h = hiddenWindow(L"FM Radio", L"FM Radio");
        char ok = h ? 'y' : 'n';
        ::write(ready[1], &ok, 1);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    ::read(ready[0], &ok, 1);
    ::close(ready[0]);
}

void BM_PrivateMessageFromAnotherProgram(benchmark::State& state) {
    HWND radio = FindWindowW(L"FM Radio", nullptr);
    if (!radio || tessaro::window::isLocal(radio)) {
        state.SkipWithError("no FM Radio window in another process");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(radio, 0x8068, 0, 0));
}
BENCHMARK(BM_PrivateMessageFromAnotherProgram)->UseRealTime();

void BM_FindAndSendLikeTheConsole(benchmark::State& state) {
    for (auto _ : state) {
        HWND radio = FindWindowW(L"FM Radio", nullptr);
        benchmark::DoNotOptimize(SendMessageW(radio, 0x8068, 0, 0));
    }
}
BENCHMARK(BM_FindAndSendLikeTheConsole)->UseRealTime();

// The display thread's frame, headless: the shell's own desktop window on SDL's offscreen
// driver (software renderer) at twice the phone's size, or at 1.75 times (where a window
// on a display 768 pixels high opens), a window whose paint changes a band of 240x40 (as
// the main screen's frequency does), or all of its client area, or nothing. Only the frame
// is timed, not the window's paint before it.
int g_frame = 0;
bool g_wholeClient = false;

LRESULT CALLBACK paintProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        const COLORREF colour = g_frame % 2 ? RGB(200, 60, 40) : RGB(40, 60, 200);
        HBRUSH band = CreateSolidBrush(colour);
        if (g_wholeClient) {
            FillRect(dc, &rc, band);
        } else {
            FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            RECT r{0, 100, rc.right, 140};
            FillRect(dc, &r, band);
        }
        DeleteObject(band);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

struct PresentRig {
    HWND window = nullptr;
    tessaro::shell::DesktopWindow desk;
    tessaro::shell::ScreenPresenter presenter;
    bool open = false;

    explicit PresentRig(int width, int height) {
        SHInitExtraControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = paintProc;
        wc.lpszClassName = L"BenchScreen";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, L"BenchScreen", L"FM Radio", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        UpdateWindow(window);
        Uint32 wake = 0;
        open = tessaro::shell::openDesktopWindow(desk, wake);
        if (!open) return;
        SDL_SetWindowSize(desk.win, width, height);
        presenter.present(desk, true);
    }
    ~PresentRig() {
        presenter.release();
        if (open) {
            SDL_DestroyTexture(desk.tex);
            SDL_DestroyRenderer(desk.ren);
            SDL_DestroyWindow(desk.win);
        }
        DestroyWindow(window);
    }
    // The window paints its next frame (untimed); then one frame is presented.
    void frame(benchmark::State& state, bool paint) {
        if (paint) {
            ++g_frame;
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(presenter.present(desk, false));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

void presentFrames(benchmark::State& state, bool paint, bool wholeClient, int width = 480, int height = 800) {
    g_wholeClient = wholeClient;
    PresentRig rig(width, height);
    if (!rig.open) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) rig.frame(state, paint);
}

void BM_ComposeAndPresentBandChanged(benchmark::State& state) { presentFrames(state, true, false); }
BENCHMARK(BM_ComposeAndPresentBandChanged)->UseManualTime();

void BM_ComposeAndPresentClientChanged(benchmark::State& state) { presentFrames(state, true, true); }
BENCHMARK(BM_ComposeAndPresentClientChanged)->UseManualTime();

void BM_ComposeAndPresentBandChangedAt1_75(benchmark::State& state) { presentFrames(state, true, false, 420, 700); }
BENCHMARK(BM_ComposeAndPresentBandChangedAt1_75)->UseManualTime();

void BM_ComposeAndPresentClientChangedAt1_75(benchmark::State& state) { presentFrames(state, true, true, 420, 700); }
BENCHMARK(BM_ComposeAndPresentClientChangedAt1_75)->UseManualTime();

void BM_ComposeAndPresentNothingChanged(benchmark::State& state) { presentFrames(state, false, false); }
BENCHMARK(BM_ComposeAndPresentNothingChanged)->UseManualTime();

// A memcpy of the whole screen (240x400), the yardstick of the frames above.
void BM_FrameMemcpy(benchmark::State& state) {
    const std::size_t n = 240 * 400;
    std::vector<std::uint32_t> a(n, 0x202020u), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->UseRealTime();

// The least a whole-client frame can cost: the bytes it writes into the window, the client
// area at the window's scale, copied once (a source and a destination as large as the
// picture, so the copy runs at the rate the frame's own writes do). Argument: the scale in
// hundredths.
void BM_ClientPictureMemcpy(benchmark::State& state) {
    const RECT area = tessaro::shell::clientArea();
    const double scale = static_cast<double>(state.range(0)) / 100;
    const auto w = static_cast<std::size_t>(std::lround((area.right - area.left) * scale));
    const auto h = static_cast<std::size_t>(std::lround((area.bottom - area.top) * scale));
    std::vector<std::uint32_t> a(w * h, 0x202020u), b(w * h);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(a.size() * sizeof(std::uint32_t));
}
BENCHMARK(BM_ClientPictureMemcpy)->Arg(200)->Arg(175)->UseRealTime();

void BM_ComposeOnly(benchmark::State& state) {
    SHInitExtraControls();
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::shell::compose());
}
BENCHMARK(BM_ComposeOnly)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The shell draws here without its own display thread; the benchmark opens its window.
    setenv("TESSARO_DISPLAY", "none", 1);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_RENDER_DRIVER")) setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("TESSARO_SCALE", "2", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    startRadioStandIn();  // before any thread of this process exists
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_child > 0) {
        ::kill(g_child, SIGKILL);
        ::waitpid(g_child, nullptr, 0);
        std::error_code ec;
        std::filesystem::remove(tessaro::window::runFolder() / (std::to_string(g_child) + ".windows"), ec);
        std::filesystem::remove(tessaro::window::runFolder() / (std::to_string(g_child) + ".sock"), ec);
    }
    return 0;
}
