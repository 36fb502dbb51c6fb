#include "platform/shell/ShellState.h"

namespace tessaro::shell {

void watchAngle();

void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        reloadAngle();
        tessaro::window::ScreenHooks hooks;
        hooks.changed = [] { markDirty(); };
        hooks.defaultRect = [](DWORD) { return clientArea(); };
        tessaro::window::setScreenHooks(std::move(hooks));
        tessaro::window::setPeerRequestHandler(servePeerRequest);
        registerMenuBarClass();
        watchAngle();
        startDisplay();
    });
}

}  // namespace tessaro::shell
