// The display thread owns SDL video: it shows the composed screen in a desktop window and
// turns the mouse into the pen and the keyboard into the phone's keys (arrows, Enter,
// F1/F2 the soft keys, Esc for a pop-up menu or a box, the wheel as up/down). With no
// display it runs headless on SDL's offscreen driver and says so once.
//
// The window opens at the largest scale at which the phone fits the display in either
// orientation (TESSARO_SCALE or the scale remembered from the last resize instead), and a
// person may resize it freely: the screen is drawn at its aspect, centred, black around,
// and the pen maps back through the same letterbox (WindowFit.h).
//
// At rest the thread sleeps: it wakes only for input, a changed screen or the clock's next
// minute. On a desktop display SDL's own wait sleeps in the kernel; the offscreen and dummy
// drivers have no such wait (SDL would poll every millisecond), so there the thread waits
// on its own condition variable, which markDirty() signals.
#include "platform/base/SdlSubsystemLock.h"
#include "platform/shell/DesktopWindow.h"
#include "platform/shell/ScreenPresenter.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/WindowFit.h"
#include "platform/shell/WindowScaleSetting.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

std::atomic<bool> g_running{false};
std::atomic<Uint32> g_wakeEvent{0};
// True when SDL_WaitEventTimeout sleeps until an event (the desktop drivers).
std::atomic<bool> g_sdlWaits{false};
// Never destroyed: the display thread may still wait on it while the process ends.
struct Wake {
    std::mutex mutex;
    std::condition_variable condition;
    bool pending = false;
};
Wake& wake() {
    static Wake* instance = new Wake();
    return *instance;
}

// Milliseconds until the clock in the top bar shows the next minute (a little after, so
// the new minute is read).
int msToNextMinute() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<int>(60000 - now % 60000) + 20;
}

int vkOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    default:
        // Letters and digits, for the accelerators of the programs that have them.
        if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<int>(k - SDLK_a);
        if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<int>(k - SDLK_0);
        return 0;
    }
}

// Closing the phone's window closes the program: WM_CLOSE to its first shown window.
void closeProgram() {
    HWND first = nullptr;
    {
        std::lock_guard g(lock());
        for (auto& w : allWindowsLocked())
            if (!w->parent && w->kind == WindowKind::Normal && !w->destroying && w->visible) {
                first = w->handle;
                break;
            }
    }
    if (first) PostMessageW(first, WM_CLOSE, 0, 0);
}

void displayLoop() {
    DesktopWindow d;
    ScreenPresenter presenter;
    Uint32 wakeEvent = 0;
    if (!openDesktopWindow(d, wakeEvent)) return;
    g_wakeEvent = wakeEvent;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    g_sdlWaits = name == "x11" || name == "wayland";
    g_running = true;
    std::uint64_t shown = 0;
    std::wstring lastClock = clockText();
    bool penDownNow = false;
    bool repaint = true;
    bool framed = false;  // the window manager's frame has been looked at since the window was shown
    // A person's resize is remembered once it has held still for a moment.
    std::chrono::steady_clock::time_point saveAt{};
    auto pen = [&](int x, int y, bool clamped) { return toScreen(d.fit(), d.w, d.h, x, y, clamped); };
    auto wheel = [](int notches) {
        const int vk = notches > 0 ? VK_UP : VK_DOWN;
        for (int i = 0; i < std::min(std::abs(notches), 5); ++i) {
            keyDown(vk);
            keyUp(vk);
        }
    };
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: closeProgram(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                repaint = true;
                if (e.window.data1 == d.asked.w && e.window.data2 == d.asked.h) d.asked = Box{};
                else saveAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                repaint = true;
                if (!framed) {
                    // The frame is known only once the window is mapped: a frame the
                    // opening did not count for may push the window off the display.
                    framed = true;
                    d.refitForFrame();
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                if (auto p = pen(e.button.x, e.button.y, false)) {
                    penDownNow = true;
                    penDown(p->x, p->y);
                }
            break;
        case SDL_MOUSEMOTION:
            if (penDownNow)
                if (auto p = pen(e.motion.x, e.motion.y, true)) penMove(p->x, p->y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && penDownNow) {
                penDownNow = false;
                if (auto p = pen(e.button.x, e.button.y, true)) penUp(p->x, p->y);
            }
            break;
        case SDL_MOUSEWHEEL:
            wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            break;
        case SDL_KEYDOWN:
            // The phone's own auto-repeat runs in the shell; SDL's is ignored.
            if (!e.key.repeat)
                if (int vk = vkOf(e.key.keysym.sym)) keyDown(vk);
            break;
        case SDL_KEYUP:
            if (int vk = vkOf(e.key.keysym.sym)) keyUp(vk);
            break;
        default: break;
        }
    };
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (saveAt != std::chrono::steady_clock::time_point{} && std::chrono::steady_clock::now() >= saveAt) {
            saveAt = {};
            if (double s = d.fit().scale; s > 0) rememberScale(s);
        }
        // The top bar's clock turns over by itself.
        std::wstring clock = clockText();
        if (clock != lastClock) {
            lastClock = clock;
            markDirty();
        }
        std::uint64_t now = dirtyCount();
        if (now == shown && !repaint) {
            // Nothing to show: sleep until something happens. A change marked after the
            // look above has already signalled the wait, so it is not slept through.
            int timeout = msToNextMinute();
            if (saveAt != std::chrono::steady_clock::time_point{}) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(saveAt - std::chrono::steady_clock::now());
                timeout = std::clamp(static_cast<int>(left.count()) + 1, 1, timeout);
            }
            if (g_sdlWaits) {
                if (SDL_WaitEventTimeout(&e, timeout)) handle(e);
            } else {
                Wake& w = wake();
                std::unique_lock g(w.mutex);
                w.condition.wait_for(g, std::chrono::milliseconds(timeout), [&w] { return w.pending; });
                w.pending = false;
            }
            continue;
        }
        shown = now;
        const bool wholeWindow = repaint;
        repaint = false;
        d.followMainWindow();
        if (presenter.present(d, wholeWindow) == ScreenPresenter::Result::Failed) break;
        SDL_Delay(8);  // at most about a hundred frames a second
    }
    g_running = false;
}

}  // namespace

void wakeDisplay() {
    if (!g_running) return;  // the loop looks at the screen before its first wait
    if (!g_sdlWaits) {
        Wake& w = wake();
        {
            std::lock_guard g(w.mutex);
            w.pending = true;
        }
        w.condition.notify_one();
        return;
    }
    Uint32 type = g_wakeEvent.load();
    if (!type) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void startDisplay() {
    const char* mode = std::getenv("TESSARO_DISPLAY");
    if (mode && std::string(mode) == "none") return;
    // The environment too: SDL reads SDL_VIDEODRIVER and its kin when a subsystem starts.
    auto sdl = tessaro::base::lockSdlSubsystems();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!driver && !haveDisplay) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::fprintf(stderr, "tessaro: no display found, running headless: drive it with tessaro-phone "
                     "(tessaro-phone --help; tessaro-phone screenshot FILE.png shows the screen); Ctrl+C ends it\n");
        driver = "offscreen";
    }
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        // Headless, nothing is gained from GL: without these SDL loads Mesa (about 90 MB
        // and thirty threads) for the window's framebuffer.
        if (!std::getenv("SDL_RENDER_DRIVER")) setenv("SDL_RENDER_DRIVER", "software", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // The program ends on SIGTERM and SIGINT as any other; SDL would turn them into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(0);
    sdl.unlock();
    std::thread(displayLoop).detach();
}

}  // namespace tessaro::shell
