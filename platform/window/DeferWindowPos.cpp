// Several window moves collected and applied in one go; a move of a window that is gone
// makes the whole set fail, as a layout that cannot be applied.
#include "platform/window/Window.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Move {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
};

std::mutex g_deferMutex;
std::map<std::uintptr_t, std::vector<Move>> g_sets;
std::uintptr_t g_nextSet = 0xDE000;

}  // namespace

HDWP BeginDeferWindowPos(int count) {
    if (count < 0) return nullptr;
    std::lock_guard g(g_deferMutex);
    std::uintptr_t key = (++g_nextSet) << 4;
    g_sets[key].reserve(static_cast<std::size_t>(count));
    return reinterpret_cast<HDWP>(key);
}

HDWP DeferWindowPos(HDWP set, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    std::lock_guard g(g_deferMutex);
    auto it = g_sets.find(reinterpret_cast<std::uintptr_t>(set));
    if (it == g_sets.end()) return nullptr;
    if (!IsWindow(hwnd)) {
        g_sets.erase(it);
        return nullptr;
    }
    it->second.push_back(Move{hwnd, after, x, y, cx, cy, flags});
    return set;
}

BOOL EndDeferWindowPos(HDWP set) {
    std::vector<Move> moves;
    {
        std::lock_guard g(g_deferMutex);
        auto it = g_sets.find(reinterpret_cast<std::uintptr_t>(set));
        if (it == g_sets.end()) return FALSE;
        moves = std::move(it->second);
        g_sets.erase(it);
    }
    BOOL ok = TRUE;
    for (auto& m : moves)
        if (!SetWindowPos(m.hwnd, m.after, m.x, m.y, m.cx, m.cy, m.flags)) ok = FALSE;
    return ok;
}
