// Inside the window system: the window record, the per-thread queue, the one lock that
// guards them, and the hooks through which the shell (one layer up) learns that the
// screen changed and answers the requests of other programs. Program code uses Window.h.
#pragma once

#include <optional>

#include "platform/window/Surface.h"
#include "platform/window/Window.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro::window {

struct ThreadQueue;

enum class WindowKind { Normal, Dialog, MessageBox, Control, MenuBar };

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;
    // A message another program sent: the peer thread that waits for it is woken through
    // this instead of a queue, when it is answered and when its procedure opens a modal
    // loop (from then on a person decides how long it takes, so the sender is told it
    // arrived instead of being held).
    std::function<void()> wakePeer;
    std::atomic<bool> waitsOnPerson{false};
};
// Marks a sent message answered and wakes whoever waits for it.
void finishSent(SentMessage& sm);
// Queues a message another program sent to a window of this program; wakePeer is called
// as above. Null when the window or its thread has gone.
std::shared_ptr<SentMessage> queueFromOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                   std::function<void()> wakePeer);
// A modal loop starts on this thread: the senders of the other programs' messages it is
// handling are told theirs arrived.
void releaseWaitingPeers();

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
};

// One per thread that touches the window system. Everything in it is guarded by lock().
struct ThreadQueue {
    DWORD threadId = 0;
    HANDLE wake = nullptr;  // auto-reset kernel event: something arrived
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    int modalDepth = 0;
    void signal();
};

struct MessageBoxData {
    std::wstring text;
    UINT type = 0;
};

struct StaticData {
    std::wstring text;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::wstring className;
    WNDPROC proc = nullptr;
    DLGPROC dlgProc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring title;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows
    RECT rect{};            // screen coordinates for top-level, parent client for children
    int id = 0;
    std::shared_ptr<ThreadQueue> queue;
    WindowKind kind = WindowKind::Normal;
    bool visible = false;
    bool enabled = true;
    std::uint64_t shownSerial = 0;  // when it was last shown (orders the menu bars)
    bool destroying = false;
    // Inside CreateWindowExW until WM_CREATE and WM_SIZE have been handled: other programs
    // do not see it yet, so a program found is one whose window has been set up.
    bool creating = false;
    HBRUSH background = nullptr;
    HICON classIcon = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    // Update region in client coordinates (a few rectangles; folded into their bounds
    // when it grows).
    std::vector<RECT> update;
    bool erase = false;
    // Painting: the window's own pixels, and for top-level windows the composed picture
    // (own pixels with the children's on top) that the shell reads.
    Surface back;
    Surface front;
    std::uint64_t frontVersion = 0;
    // Dialogs.
    bool modal = false;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    // Shell flags of dialogs (SHInitDialog) and the shell's own data of its windows.
    bool doneButton = false;
    std::shared_ptr<void> shellData;
    std::shared_ptr<MessageBoxData> messageBox;
    std::shared_ptr<StaticData> control;
    // Serialises one window's procedure calls that arrive on other threads directly
    // (the shell's thread-safe menu-bar windows).
    bool threadSafeProc = false;
    // The messages other programs may post or send to it, once it has named any
    // (ChangeWindowMessageFilterEx); without a list the platform's own rule applies.
    bool remoteFiltered = false;
    std::vector<UINT> remoteAllowed;
};

using WindowPtr = std::shared_ptr<Window>;

// Runs fn on the window's own thread (directly when that is this thread) and waits.
void runOnWindowThread(HWND hwnd, const std::function<void()>& fn);

// The one lock of the window system. Never held while a window procedure runs.
std::mutex& lock();

// Handles: the process id sits in the high bits, so a handle names its program.
HWND makeHandle();
HWND normalise(HWND h);
DWORD processOf(HWND h);
bool isLocal(HWND h);

// Under lock(): the record behind a handle of this process, or null.
WindowPtr find(HWND h);
// Takes the lock itself.
WindowPtr findLocked(HWND h);
std::vector<WindowPtr> allWindowsLocked();  // under lock(), creation order
std::vector<HWND>& zOrder();                 // under lock(): top-level windows, top first
void insertWindowLocked(const WindowPtr& w);
void eraseWindowLocked(HWND h);
bool lookupClassLocked(LPCWSTR name, WNDCLASSW& out, std::wstring& canonical);
// Registers the built-in "static" and "Dialog" classes once.
void ensureBuiltinClasses();
// Under lock(): sizes a window's surfaces to its rectangle. The back surface is painted
// outside the lock by the window's own thread, so only that thread resizes it; a move
// made from another thread (the shell turning the screen) is taken up at the owner's next
// BeginPaint or GetDC.
void resizeSurfacesLocked(Window& w);
// A window's client rectangle: at (0, 0), of the window's size.
RECT clientOf(const Window& w);
LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT staticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sent by DestroyWindow from another thread to the owner's thread.
constexpr UINT kInternalDestroy = 0x7FF0;
// Runs the std::function<void()> at lParam on the window's thread (runOnWindowThread).
constexpr UINT kInternalCall = 0x7FF1;
// Posted behind input: sets the kernel event at lParam when the thread reaches it, so a
// caller knows everything posted before it has been handled.
constexpr UINT kInternalSync = 0x7FF2;
// Posts the marker to the window's thread and waits (real time) until it is reached.
bool syncWithWindowThread(HWND hwnd, DWORD timeoutMs);

std::shared_ptr<ThreadQueue> currentQueue();
// Calls the window's procedure on this thread (without the lock).
LRESULT callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Serves the messages other threads sent to this thread; true when one was served.
bool serveSentMessages(ThreadQueue& q);
// Destroys a window of this thread (DestroyWindow forwards here).
void destroyWindowHere(HWND hwnd);
bool remotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT remoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// One look at the queue (sent messages are served first); waits for the next arrival or
// the next timer deadline.
bool peekOnce(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove);
void waitForQueue(ThreadQueue& q);
// Under lock(): a WM_PAINT for the first window of the queue with an update region.
bool findPaintLocked(ThreadQueue& q, HWND filter, UINT lo, UINT hi, MSG& out);
// Under lock(): a WM_TIMER of a due timer; removing it restarts its period.
bool takeDueTimerLocked(ThreadQueue& q, HWND filter, UINT lo, UINT hi, MSG& out, bool remove);
DWORD nextTimerTimeoutLocked(const ThreadQueue& q);
// The clock reading at which the queue's next timer is due; none without timers.
std::optional<std::uint64_t> nextTimerDeadlineLocked(const ThreadQueue& q);
// The callback of a running timer, only when lParam really is that timer's callback.
TIMERPROC validTimerProc(HWND hwnd, UINT_PTR id, LPARAM lParam);
// Under lock(): drops a window's posted messages, timers and update region.
void forgetWindowLocked(const Window& w);

// Painting internals.
void addUpdateLocked(Window& w, const RECT* r, bool erase);
void rebuildFront(HWND topLevel);
HWND topLevelOf(HWND h);

// Activation internals (Focus.cpp).
void activate(HWND hwnd, int how);
void windowGoing(HWND hwnd);
// Another program took the foreground: the active window is told, with no other window.
void deactivateForOtherProgram();
// The program that was in front has ended: this program's topmost window is active again.
void reactivateAfterOtherProgram();

// Modal loop shared by dialogs and message boxes: runs until the dialog ends.
INT_PTR runModalLoop(HWND dlg);
LRESULT messageBoxCommand(HWND hwnd, WPARAM id);
// Creates a window of kind Dialog/MessageBox (no WM_CREATE/INITDIALOG yet).
HWND createDialogWindow(LPCWSTR caption, HWND owner, DWORD style, WindowKind kind);

// The directory of this program's top-level windows under run/, read by other programs.
void publishWindows();
void removeDirectoryEntries();

// ---- What the shell, one layer up, plugs in ----

struct ScreenHooks {
    // Something visible changed (a window painted, shown, hidden, moved, activated).
    std::function<void()> changed;
    // The client rectangle (screen coordinates) a new top-level window gets.
    std::function<RECT(DWORD style)> defaultRect;
    // Draws a dialog's content before its procedure paints, if the shell draws it.
    std::function<void(HWND)> messageBoxCreated;
};
void setScreenHooks(ScreenHooks hooks);
void notifyScreen();
RECT defaultClientRect(DWORD style);

// Requests from other programs that are not window messages (pen, keys, screenshots,
// turning the screen): kind and payload in, reply payload out; false refuses.
using PeerRequestHandler = std::function<bool(std::uint16_t kind, const std::string& payload, std::string& reply)>;
void setPeerRequestHandler(PeerRequestHandler handler);
// Starts this program's listening socket (done on the first top-level window).
void ensurePeerListener();

// Which window messages another program may send or post to a window of this program:
// the WM_APP range and a few that carry no pointers, narrowed to the window's own list
// when it has one (WM_NULL always gets through).
bool allowsRemoteMessage(HWND hwnd, UINT msg);

// Current pen/key state for GetKeyState.
void setKeyDown(int vk, bool down);

}  // namespace tessaro::window
