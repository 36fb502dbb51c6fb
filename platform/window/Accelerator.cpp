// Accelerator tables: a key-down that matches an entry (with its Shift/Ctrl/Alt state)
// becomes WM_COMMAND with the entry's command, sent to the window given.
#include "platform/resources/Templates.h"
#include "platform/window/WindowSystem.h"

#include <map>
#include <memory>

namespace {

std::mutex g_accelMutex;
std::map<std::uintptr_t, std::vector<ACCEL>> g_tables;
std::uintptr_t g_next = 0xACC00;

std::mutex g_keyMutex;
bool g_keys[256] = {};

}  // namespace

namespace tessaro::window {

// Records one key's state for GetKeyState and GetAsyncKeyState. A code outside 0 to 255 is
// ignored, as it would index past the array.
void setKeyDown(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    std::lock_guard g(g_keyMutex);
    g_keys[vk] = down;
}

}  // namespace tessaro::window

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    std::lock_guard g(g_keyMutex);
    // 0x8000 as a short is negative, which is why callers test for a held key with "< 0". The low
    // toggle bit is not reported.
    return g_keys[vk] ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    std::lock_guard g(g_accelMutex);
    // The counter rises before the shift, so the first handle is 0xACC01 << 4 = 0xACC010. It never
    // goes back, so a destroyed table's handle is not given to a later one.
    std::uintptr_t key = (++g_next) << 4;
    g_tables[key] = std::vector<ACCEL>(entries, entries + count);
    return reinterpret_cast<HACCEL>(key);
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    // Only numeric resource names are looked up; a string name gives null, as does a table without
    // entries.
    if (!IS_INTRESOURCE(name)) return nullptr;
    auto t = tessaro::resources::loadAccelerators(instance, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    if (!t || t->entries.empty()) return nullptr;
    std::vector<ACCEL> entries;
    for (auto& e : t->entries) entries.push_back(ACCEL{e.flags, e.key, e.command});
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    std::lock_guard g(g_accelMutex);
    return g_tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) {
    if (!msg || msg->message != WM_KEYDOWN || !hwnd) return 0;
    // The entries are copied so that the lock is free during SendMessageW. The command's handler
    // may create or destroy tables, and std::mutex must not be locked twice by one thread.
    std::vector<ACCEL> entries;
    {
        std::lock_guard g(g_accelMutex);
        auto it = g_tables.find(reinterpret_cast<std::uintptr_t>(table));
        if (it == g_tables.end()) return 0;
        entries = it->second;
    }
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (auto& a : entries) {
        if (a.key != msg->wParam) continue;
        // The modifiers must match exactly, both ways: an entry with FCONTROL alone fires for
        // Ctrl+S but not for Ctrl+Shift+S.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
            continue;
        // The 1 in the high word tells the receiver that the command came from an accelerator; a
        // menu choice has 0 there.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
