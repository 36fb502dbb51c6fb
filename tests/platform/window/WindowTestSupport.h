// A window class that records what reaches it, for the window-system tests.
#pragma once

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace wtest {

// Plain copies of the procedure's arguments. Where lParam was a pointer, it may be compared later
// but not followed, since the message has long returned.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Guards both the record and the reaction. A static inside an inline function is one object for
// all files that include this header.
inline std::mutex& seenMutex() {
    static std::mutex m;
    return m;
}
inline std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}
using Reaction = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)>;
inline Reaction& reactionSlot() {
    static Reaction f;
    return f;
}
// Called for every message after it is recorded; a test puts its reactions here. Windows
// of other threads call it too, so it is set and read under the lock.
inline void setReaction(Reaction f) {
    std::lock_guard g(seenMutex());
    reactionSlot() = std::move(f);
}
// Hands out a copy so the caller runs it with the lock released. A reaction may send messages that
// are recorded in turn, and this mutex cannot be locked twice by one thread.
inline Reaction reaction() {
    std::lock_guard g(seenMutex());
    return reactionSlot();
}

// Keeps messages out of the record only; they still reach the reaction and the default procedure.
inline bool interesting(UINT m) {
    return m != WM_NCDESTROY && m != WM_GETTEXT && m != WM_GETTEXTLENGTH && m != WM_ENABLE;
}

inline LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (interesting(m)) {
        std::lock_guard g(seenMutex());
        seen().push_back({h, m, w, l});
    }
    if (auto r = reaction()) {
        bool handled = false;
        LRESULT res = r(h, m, w, l, handled);
        // Unless the reaction sets handled, its result is dropped and the default procedure
        // answers.
        if (handled) return res;
    }
    return DefWindowProcW(h, m, w, l);
}

inline void registerRecorder() {
    // The static's initialiser runs once, even when two threads make their first window together.
    static bool done = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = L"Recorder";
        return RegisterClassW(&wc) != 0;
    }();
    (void)done;
}

inline HWND makeWindow(const wchar_t* title = L"Recorder", DWORD style = WS_VISIBLE, HWND owner = nullptr) {
    registerRecorder();
    return CreateWindowExW(0, L"Recorder", title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           owner, nullptr, nullptr, nullptr);
}

inline std::vector<UINT> messagesOf(HWND h) {
    std::lock_guard g(seenMutex());
    std::vector<UINT> out;
    for (auto& s : seen())
        if (s.hwnd == h) out.push_back(s.msg);
    return out;
}

// Copies and empties under one lock, so a message recorded by another thread in between is not
// lost.
inline std::vector<Seen> take() {
    std::lock_guard g(seenMutex());
    auto out = seen();
    seen().clear();
    return out;
}

inline void clear() {
    std::lock_guard g(seenMutex());
    seen().clear();
}

// Dispatches everything that is waiting now (no waiting); returns how many.
inline int pump() {
    MSG m;
    int n = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // The quit is already removed from the queue but not counted, and anything behind it stays
        // for a later call.
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

// Number of sends waiting for this thread.
inline std::size_t pendingSends() {
    auto q = tessaro::window::currentQueue();
    // Other threads add to this queue, so its size is read under the window system's lock.
    std::lock_guard g(tessaro::window::lock());
    return q->sent.size();
}

struct Fixture {
    Fixture() {
        clear();
        setReaction(nullptr);
    }
    ~Fixture() {
        // Reactions capture locals of the test that are gone by now, and destroying windows sends
        // messages, so the reaction has to go first.
        setReaction(nullptr);
        for (HWND h : made) DestroyWindow(h);
        pump();
        MSG m;
        // pump stops at a WM_QUIT; this discards what was behind it, so the next test starts with
        // an empty queue.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        clear();
    }
    HWND window(const wchar_t* title = L"Recorder", DWORD style = WS_VISIBLE, HWND owner = nullptr) {
        HWND h = makeWindow(title, style, owner);
        made.push_back(h);
        return h;
    }
    std::vector<HWND> made;
};

}  // namespace wtest
