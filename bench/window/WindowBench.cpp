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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

void BM_PostedMessageFromAnotherProgram(benchmark::State& state) {
    HWND radio = FindWindowW(L"FM Radio", nullptr);
    if (!radio || tessaro::window::isLocal(radio)) {
        state.SkipWithError("no FM Radio window in another process");
        return;
    }
    for (auto _ : state) {
        if (!PostMessageW(radio, 0x8068, 0, 0)) state.SkipWithError("the post was refused");
    }
}
BENCHMARK(BM_PostedMessageFromAnotherProgram)->UseRealTime();

// The floor of the two above: a frame of a posted message's size written to another
// process over a connected Unix socket and echoed back.
int g_echoSocket = -1;
pid_t g_echoChild = -1;

void startEchoProcess() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    g_echoChild = ::fork();
    if (g_echoChild == 0) {
        ::close(pair[0]);
        char buf[256];
        for (;;) {
            const ssize_t got = ::read(pair[1], buf, sizeof buf);
            if (got <= 0 || ::write(pair[1], buf, static_cast<std::size_t>(got)) != got) ::_exit(0);
        }
    }
    ::close(pair[1]);
    g_echoSocket = pair[0];
}

void BM_UnixSocketEchoRoundTrip(benchmark::State& state) {
    char frame[12 + 32] = {1, 2, 3};
    char back[sizeof frame];
    for (auto _ : state) {
        if (::write(g_echoSocket, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) {
            state.SkipWithError("the echo process is gone");
            break;
        }
        std::size_t have = 0;
        while (have < sizeof back) {
            const ssize_t got = ::read(g_echoSocket, back + have, sizeof back - have);
            if (got <= 0) break;
            have += static_cast<std::size_t>(got);
        }
    }
}
BENCHMARK(BM_UnixSocketEchoRoundTrip)->UseRealTime();

bool echoOnce() {
    char frame[12 + 32] = {1, 2, 3};
    char back[sizeof frame];
    if (::write(g_echoSocket, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) return false;
    std::size_t have = 0;
    while (have < sizeof back) {
        const ssize_t got = ::read(g_echoSocket, back + have, sizeof back - have);
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

// A posted and a sent message from another program, each against the echo floor taken
// right beside it, in turn, so a load on the machine weighs on both alike. The counters
// are the three medians (in microseconds) and the two multiples of the floor.
void BM_MessagesAgainstSocketFloor(benchmark::State& state) {
    HWND radio = FindWindowW(L"FM Radio", nullptr);
    if (!radio || tessaro::window::isLocal(radio) || g_echoSocket < 0) {
        state.SkipWithError("no FM Radio window in another process, or no echo process");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> echo, post, send;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const bool echoed = echoOnce();
        auto t1 = Clock::now();
        const BOOL posted = PostMessageW(radio, 0x8068, 0, 0);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(SendMessageW(radio, 0x8068, 0, 0));
        auto t3 = Clock::now();
        if (!echoed || !posted) {
            state.SkipWithError("the echo or the post failed");
            break;
        }
        echo.push_back(std::chrono::duration<double>(t1 - t0).count());
        post.push_back(std::chrono::duration<double>(t2 - t1).count());
        send.push_back(std::chrono::duration<double>(t3 - t2).count());
    }
    const auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double e = median(echo), p = median(post), s = median(send);
    state.counters["echo_us"] = e * 1e6;
    state.counters["post_us"] = p * 1e6;
    state.counters["send_us"] = s * 1e6;
    state.counters["post_x_echo"] = e > 0 ? p / e : 0;
    state.counters["send_x_echo"] = e > 0 ? s / e : 0;
}
BENCHMARK(BM_MessagesAgainstSocketFloor)->UseRealTime();

void BM_FindAndSendLikeTheConsole(benchmark::State& state) {
    for (auto _ : state) {
        HWND radio = FindWindowW(L"FM Radio", nullptr);
        benchmark::DoNotOptimize(SendMessageW(radio, 0x8068, 0, 0));
    }
}
BENCHMARK(BM_FindAndSendLikeTheConsole)->UseRealTime();

std::string binFolder() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

// Runs a program with its output dropped and waits for it; false when it failed.
bool runProgram(const std::string& path, std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A whole console command that sends the radio a control message (`send seekup`), and
// beside it, in turn, the floor: a minimal client process that connects to the same
// program, asks one question and exits.
void BM_ConsoleCommandAgainstMinimalClient(benchmark::State& state) {
    const std::string bin = binFolder();
    const std::string socketPath = (tessaro::window::runFolder() / (std::to_string(g_child) + ".sock")).string();
    using Clock = std::chrono::steady_clock;
    std::vector<double> client, console;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool floorOk = runProgram(bin + "/bench_minimal_client", {socketPath});
        const auto t1 = Clock::now();
        const bool consoleOk = runProgram(bin + "/tessaro-phone", {"send", "seekup"});
        const auto t2 = Clock::now();
        if (!floorOk || !consoleOk) {
            state.SkipWithError(floorOk ? "tessaro-phone send failed" : "the minimal client failed");
            break;
        }
        client.push_back(std::chrono::duration<double>(t1 - t0).count());
        console.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double c = median(client), k = median(console);
    state.counters["client_ms"] = c * 1e3;
    state.counters["console_ms"] = k * 1e3;
    state.counters["console_x_client"] = c > 0 ? k / c : 0;
}
BENCHMARK(BM_ConsoleCommandAgainstMinimalClient)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(40);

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
    startEchoProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_echoChild > 0) {
        ::close(g_echoSocket);
        ::waitpid(g_echoChild, nullptr, 0);
    }
    if (g_child > 0) {
        ::kill(g_child, SIGKILL);
        ::waitpid(g_child, nullptr, 0);
        std::error_code ec;
        std::filesystem::remove(tessaro::window::runFolder() / (std::to_string(g_child) + ".windows"), ec);
        std::filesystem::remove(tessaro::window::runFolder() / (std::to_string(g_child) + ".sock"), ec);
    }
    return 0;
}
