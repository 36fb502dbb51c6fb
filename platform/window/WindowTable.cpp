// The table of this program's windows and classes, and the handle scheme.
#include "platform/window/WindowSystem.h"

#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <unistd.h>

namespace tessaro::window {
namespace {

// Keeps the state the window system shares within one process: records by handle, the z-order, the
// registered classes and the shell's hooks. makeHandle builds a handle, insertWindowLocked files
// the record under it, find looks it up and eraseWindowLocked removes it from both table and
// z-order. Callers hold lock() around the table, z-order and classes; the hooks have a mutex of
// their own.
std::map<std::uintptr_t, WindowPtr>& table() {
    static std::map<std::uintptr_t, WindowPtr> t;
    return t;
}

// Atomic, so makeHandle works with or without lock() held.
std::atomic<std::uint32_t> g_serial{0};

// Function-local, so that a library's static initialiser may install hooks safely.
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
ScreenHooks& hooks() {
    static ScreenHooks h;
    return h;
}

}  // namespace

// Not recursive: code that already holds it must call find, as findLocked would deadlock.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

// Handle = pid << 24 | serial << 4: the low bits stay clear (a set lowest bit asks
// SetForegroundWindow for the owned windows too), and any program can tell whose it is.
HWND makeHandle() {
    // The mask keeps the serial in bits 4 to 23, clear of the pid. Pid 0x1A2 with serial 1 gives
    // 0x1A2000010. Pids above 255 need pointers wider than 32 bits.
    std::uintptr_t serial = (g_serial.fetch_add(1) + 1) & 0xFFFFF;
    std::uintptr_t pid = static_cast<std::uintptr_t>(::getpid());
    return reinterpret_cast<HWND>((pid << 24) | (serial << 4));
}

HWND normalise(HWND h) { return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(h) & ~std::uintptr_t{0xF}); }

DWORD processOf(HWND h) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(h) >> 24); }

// Tests only the pid bits; the window itself may be gone.
bool isLocal(HWND h) { return h && processOf(h) == static_cast<DWORD>(::getpid()); }

// Flag bits in the handle are ignored. The shared pointer keeps the record alive even after it is
// erased from the table, but its fields still need the lock.
WindowPtr find(HWND h) {
    if (!h) return nullptr;
    auto it = table().find(reinterpret_cast<std::uintptr_t>(normalise(h)));
    return it == table().end() ? nullptr : it->second;
}

WindowPtr findLocked(HWND h) {
    std::lock_guard g(lock());
    return find(h);
}

// Returns a copy, so windows may be inserted or erased while the caller walks it.
std::vector<WindowPtr> allWindowsLocked() {
    std::vector<WindowPtr> out;
    for (auto& [k, w] : table()) out.push_back(w);
    return out;
}

std::vector<HWND>& zOrder() {
    static std::vector<HWND> z;
    return z;
}

void insertWindowLocked(const WindowPtr& w) { table()[reinterpret_cast<std::uintptr_t>(w->handle)] = w; }
void eraseWindowLocked(HWND h) {
    // The key is not normalised here, so h must be the record's exact handle.
    table().erase(reinterpret_cast<std::uintptr_t>(h));
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), h), z.end());
}

void setScreenHooks(ScreenHooks next) {
    std::lock_guard g(hookMutex());
    hooks() = std::move(next);
}

void notifyScreen() {
    std::function<void()> f;
    {
        std::lock_guard g(hookMutex());
        // The hook is copied and called after the mutex is released, so it may itself call
        // notifyScreen or setScreenHooks without deadlock.
        f = hooks().changed;
    }
    if (f) f();
}

RECT defaultClientRect(DWORD style) {
    std::function<RECT(DWORD)> f;
    {
        std::lock_guard g(hookMutex());
        f = hooks().defaultRect;
    }
    if (f) return f(style);
    // Without a shell: the portrait client area under the 26-pixel top bar.
    return RECT{0, 26, 240, 26 + 348};
}

}  // namespace tessaro::window

// ---- Classes ----

namespace {

struct ClassRecord {
    WNDCLASSW cls{};
    std::wstring name;
};

std::vector<ClassRecord>& classes() {
    static std::vector<ClassRecord> c;
    return c;
}

// Ignores case. Equal lengths are established first, which keeps the index within both strings.
bool sameName(const std::wstring& a, LPCWSTR b) {
    if (!b) return false;
    std::size_t n = std::wcslen(b);
    if (n != a.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

}  // namespace

namespace tessaro::window {

// The class name inside out is null, so the registered spelling comes back through canonical. On a
// miss neither is touched.
bool lookupClassLocked(LPCWSTR name, WNDCLASSW& out, std::wstring& canonical) {
    for (auto& c : classes())
        if (sameName(c.name, name)) {
            out = c.cls;
            canonical = c.name;
            return true;
        }
    return false;
}

}  // namespace tessaro::window

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard g(tessaro::window::lock());
    // The search and the insertion share one lock, so two threads cannot both register a name.
    for (auto& c : classes())
        if (sameName(c.name, wc->lpszClassName)) {
            SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
            return 0;
        }
    ClassRecord r;
    r.cls = *wc;
    r.name = wc->lpszClassName;
    // The caller may free its strings after registering; the record relies on its own copy of the
    // name.
    r.cls.lpszClassName = nullptr;
    r.cls.lpszMenuName = nullptr;
    classes().push_back(std::move(r));
    return static_cast<ATOM>(0xC000 + classes().size());
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
    std::lock_guard g(tessaro::window::lock());
    auto& c = classes();
    auto it = std::find_if(c.begin(), c.end(), [&](const ClassRecord& r) { return sameName(r.name, name); });
    if (it == c.end()) return FALSE;
    // Lookups hand out copies, so no caller is left with a reference into the list.
    c.erase(it);
    return TRUE;
}
