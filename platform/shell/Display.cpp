// The display thread owns SDL video: it presents the composed screen at an integer scale
// (TESSARO_SCALE, default 2) and turns the mouse into the pen and the keyboard into the
// phone's keys (arrows, Enter, F1/F2 the soft keys). With no display it runs headless on
// SDL's offscreen driver and says so once.
//
// At rest the thread sleeps: it wakes only for input, a changed screen or the clock's next
// minute. On a desktop display SDL's own wait sleeps in the kernel; the offscreen and dummy
// drivers have no such wait (SDL would poll every millisecond), so there the thread waits
// on its own condition variable, which markDirty() signals.
#include "platform/base/SdlSubsystemLock.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"

#include <SDL.h>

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
    int scale = displayScale();
    int w = screenWidth(), h = screenHeight();
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    {
        // The video start adds to SDL's hint list, which the tuner's sound thread may be
        // reading while it opens the audio output.
        auto sdl = tessaro::base::lockSdlSubsystems();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "tessaro: no display (%s); the screen is only seen through tessaro-phone screenshot\n", SDL_GetError());
            return;
        }
        g_wakeEvent = SDL_RegisterEvents(1);
        win = SDL_CreateWindow("Tessaro", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w * scale, h * scale, 0);
        ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
        if (!ren && win) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
        if (!tex) {
            std::fprintf(stderr, "tessaro: cannot open the phone's window (%s)\n", SDL_GetError());
            if (ren) SDL_DestroyRenderer(ren);
            if (win) SDL_DestroyWindow(win);
            return;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    g_sdlWaits = name == "x11" || name == "wayland";
    g_running = true;
    std::uint64_t shown = 0;
    std::wstring lastClock = clockText();
    bool penDownNow = false;
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: closeProgram(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                penDownNow = true;
                penDown(e.button.x / scale, e.button.y / scale);
            }
            break;
        case SDL_MOUSEMOTION:
            if (penDownNow) penMove(e.motion.x / scale, e.motion.y / scale);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && penDownNow) {
                penDownNow = false;
                penUp(e.button.x / scale, e.button.y / scale);
            }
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
        // The top bar's clock turns over by itself.
        std::wstring clock = clockText();
        if (clock != lastClock) {
            lastClock = clock;
            markDirty();
        }
        std::uint64_t now = dirtyCount();
        if (now == shown) {
            // Nothing to show: sleep until something happens. A change marked after the
            // look above has already signalled the wait, so it is not slept through.
            if (g_sdlWaits) {
                if (SDL_WaitEventTimeout(&e, msToNextMinute())) handle(e);
            } else {
                Wake& w = wake();
                std::unique_lock g(w.mutex);
                w.condition.wait_for(g, std::chrono::milliseconds(msToNextMinute()), [&w] { return w.pending; });
                w.pending = false;
            }
            continue;
        }
        shown = now;
        Surface s = compose();
        if (s.width() != w || s.height() != h) {
            w = s.width();
            h = s.height();
            auto sdl = tessaro::base::lockSdlSubsystems();  // a new texture reads the hints too
            SDL_SetWindowSize(win, w * scale, h * scale);
            SDL_DestroyTexture(tex);
            tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!tex) break;
        }
        SDL_UpdateTexture(tex, nullptr, s.data(), w * 4);
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderPresent(ren);
        SDL_Delay(8);  // at most about a hundred frames a second
    }
    g_running = false;
}

}  // namespace

int displayScale() {
    const char* s = std::getenv("TESSARO_SCALE");
    int v = s ? std::atoi(s) : 2;
    return v >= 1 && v <= 8 ? v : 2;
}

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
