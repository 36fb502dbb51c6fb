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
#include "platform/kernel/Text.h"
#include "platform/shell/MainWindowLook.h"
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

// The usable area of the display a window is on, and the frame its window manager puts
// around it (none known: 0).
struct Desk {
    Box usable;
    int top = 0, left = 0, bottom = 0, right = 0;
};

Desk deskOf(SDL_Window* win) {
    Desk d;
    int index = std::max(SDL_GetWindowDisplayIndex(win), 0);
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(index, &r) == 0 || SDL_GetDisplayBounds(index, &r) == 0) d.usable = Box{r.x, r.y, r.w, r.h};
    if (SDL_GetWindowBordersSize(win, &d.top, &d.left, &d.bottom, &d.right) != 0) d.top = d.left = d.bottom = d.right = 0;
    return d;
}

// TESSARO_SCALE when it is a scale; else the scale of the last resize, as far as it fits;
// else the largest that fits the display either way round.
double openingScale(const Desk& d) {
    const bool known = d.usable.w > 0 && d.usable.h > 0;
    const int bw = d.left + d.right, bh = d.top + d.bottom;
    const double fit = known ? fitScale(d.usable.w, d.usable.h, bw, bh, 240, 400) : 2.0;
    if (const char* env = std::getenv("TESSARO_SCALE")) {
        std::string why;
        if (auto v = parseScale(env, why)) return *v;
        std::fprintf(stderr, "tessaro: %s; the window fits the display instead (scale %.2f)\n", why.c_str(), fit);
    }
    double scale = fit;
    if (auto remembered = rememberedScale()) {
        const double most = known ? std::min(largestScale(d.usable.w, d.usable.h, bw, bh, 240, 400),
                                             largestScale(d.usable.w, d.usable.h, bw, bh, 400, 240))
                                  : kMaxScale;
        scale = std::max(kMinScale, std::min(*remembered, most));
    }
    if (known && scale < 1)
        std::fprintf(stderr, "tessaro: the display's usable area (%dx%d) is smaller than the phone's 240x400 screen; "
                     "the window opens at scale %.2f\n", d.usable.w, d.usable.h, scale);
    return scale;
}

// The phone's desktop window: the SDL objects and what the loop knows of them.
struct DesktopWindow {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;            // the phone's screen as last shown
    Box asked;                   // the size the program last set (its own resize, not a person's)
    std::wstring title;
    HICON icon = nullptr;

    Letterbox fit() const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        return letterbox(ww, wh, w, h);
    }

    // Sets the window to the screen at this scale (less where the display is smaller) and
    // keeps it on the display, centred where it was.
    void fitToDesk(double scale) {
        Desk d = deskOf(win);
        if (d.usable.w > 0 && d.usable.h > 0) {
            const double most = largestScale(d.usable.w, d.usable.h, d.left + d.right, d.top + d.bottom, w, h);
            if (most > 0) scale = std::min(scale, most);
        }
        Box size = windowSize(w, h, std::max(scale, 0.01));
        int x = 0, y = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(win, &x, &y);
        SDL_GetWindowSize(win, &ww, &wh);
        asked = size;
        SDL_SetWindowSize(win, size.w, size.h);
        if (d.usable.w > 0 && d.usable.h > 0) {
            Box at = placeOnArea(d.usable, size.w, size.h, d.left, d.top, d.right, d.bottom, x + ww / 2, y + wh / 2);
            SDL_SetWindowPosition(win, at.x, at.y);
        }
    }

    // The desktop's title and icon follow the program's main window.
    void followMainWindow() {
        MainWindowLook look = mainWindowLook();
        if (!look.title.empty() && look.title != title) {
            title = look.title;
            SDL_SetWindowTitle(win, tessaro::text::toUtf8(title).c_str());
        }
        if (look.icon && look.icon != icon) {
            icon = look.icon;
            IconPixels px = iconPixels(icon);
            if (px.width > 0) {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.argb.data(), px.width, px.height, 32, px.width * 4,
                                                                    SDL_PIXELFORMAT_ARGB8888);
                if (s) {
                    SDL_SetWindowIcon(win, s);
                    SDL_FreeSurface(s);
                }
            }
        }
    }

    void present(const Surface& s) {
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(ren, &ow, &oh) != 0) SDL_GetWindowSize(win, &ow, &oh);
        Letterbox lb = letterbox(ow, oh, w, h);
        SDL_UpdateTexture(tex, nullptr, s.data(), w * 4);
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        if (lb.picture.w > 0) {
            // Whole-number scales stay sharp; between them, smoothing keeps the text even.
            SDL_SetTextureScaleMode(tex, lb.integral ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_Rect dst{lb.picture.x, lb.picture.y, lb.picture.w, lb.picture.h};
            SDL_RenderCopy(ren, tex, nullptr, &dst);
        }
        SDL_RenderPresent(ren);
    }
};

bool openWindow(DesktopWindow& d) {
    // The video start adds to SDL's hint list, which the tuner's sound thread may be
    // reading while it opens the audio output.
    auto sdl = tessaro::base::lockSdlSubsystems();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tessaro: no display (%s); the screen is only seen through tessaro-phone screenshot\n", SDL_GetError());
        return false;
    }
    g_wakeEvent = SDL_RegisterEvents(1);
    d.w = screenWidth();
    d.h = screenHeight();
    d.win = SDL_CreateWindow("Tessaro", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, d.w, d.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    d.ren = d.win ? SDL_CreateRenderer(d.win, -1, 0) : nullptr;
    if (!d.ren && d.win) d.ren = SDL_CreateRenderer(d.win, -1, SDL_RENDERER_SOFTWARE);
    d.tex = d.ren ? SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, d.w, d.h) : nullptr;
    if (!d.tex) {
        std::fprintf(stderr, "tessaro: cannot open the phone's window (%s)\n", SDL_GetError());
        if (d.ren) SDL_DestroyRenderer(d.ren);
        if (d.win) SDL_DestroyWindow(d.win);
        return false;
    }
    // Smaller than this a person cannot find the window's edge again to make it larger.
    SDL_SetWindowMinimumSize(d.win, 120, 120);
    Desk desk = deskOf(d.win);
    const double scale = openingScale(desk);
    // Centred on the usable area before it is first shown.
    SDL_SetWindowPosition(d.win, desk.usable.x + desk.usable.w / 2 - d.w / 2, desk.usable.y + desk.usable.h / 2 - d.h / 2);
    d.fitToDesk(scale);
    SDL_ShowWindow(d.win);
    return true;
}

void displayLoop() {
    DesktopWindow d;
    if (!openWindow(d)) return;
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
                    Desk desk = deskOf(d.win);
                    if (desk.top + desk.left + desk.bottom + desk.right > 0) d.fitToDesk(d.fit().scale);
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
        repaint = false;
        Surface s = compose();
        if (s.width() != d.w || s.height() != d.h) {
            // The phone turned: the same scale the other way round, kept on the display.
            const double scale = d.fit().scale;
            d.w = s.width();
            d.h = s.height();
            auto sdl = tessaro::base::lockSdlSubsystems();  // a new texture reads the hints too
            SDL_DestroyTexture(d.tex);
            d.tex = SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, d.w, d.h);
            if (!d.tex) break;
            d.fitToDesk(scale > 0 ? scale : 1.0);
        }
        d.followMainWindow();
        d.present(s);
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
