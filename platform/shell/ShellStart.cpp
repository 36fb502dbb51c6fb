#include "platform/shell/ShellState.h"

namespace tessaro::shell {

void watchAngle();

namespace {

// A program that links the shell gets its first window laid out for the screen as it is
// turned, even before it calls any shell function: the first default-sized window starts
// the shell. Only hooks are installed here, before main; nothing runs yet.
const bool g_hooked = [] {
    tessaro::window::ScreenHooks hooks;
    hooks.changed = [] { markDirty(); };
    hooks.defaultRect = [](DWORD) {
        start();
        return clientArea();
    };
    tessaro::window::setScreenHooks(std::move(hooks));
    return true;
}();

}  // namespace

void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        reloadAngle();
        tessaro::window::ScreenHooks hooks;
        hooks.changed = [] { markDirty(); };
        hooks.defaultRect = [](DWORD) { return clientArea(); };
        (void)g_hooked;
        tessaro::window::setScreenHooks(std::move(hooks));
        tessaro::window::setPeerRequestHandler(servePeerRequest);
        registerMenuBarClass();
        watchAngle();
        startDisplay();
    });
}

}  // namespace tessaro::shell
