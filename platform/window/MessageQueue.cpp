// Per-thread message queues: posting, sending (across threads the sender waits and
// keeps serving what is sent to it, so two threads sending to each other never lock up),
// and the retrieval order: sent, posted, quit, paint, timers.
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/DeadlineWait.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

using namespace tessaro::window;


namespace tessaro::window {

// Gives each thread a ThreadQueue the first time it needs one, with one shared lock guarding the
// lists inside. Posting and sending append under that lock and then set the queue's wake event; on
// the owning thread peekOnce takes entries out and waitForQueue sleeps between looks. A sent
// message is a shared SentMessage, finished by finishSent, which wakes the sending thread or calls
// back for another program. Window procedures run through callProc, outside the lock. When a
// thread ends, its holder marks the queue dead, releases the waiting senders and erases the
// thread's windows.
void ThreadQueue::signal() {
    if (wake) SetEvent(wake);
}

namespace {

// Owns the thread's queue through a thread_local, so the destructor runs as the thread ends.
// Others may still hold the shared pointer afterwards, which is why they test alive under the lock
// before they add anything.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder() {
        if (!q) return;
        std::vector<std::shared_ptr<SentMessage>> pending;
        std::vector<HWND> orphans;
        {
            std::lock_guard g(lock());
            q->alive = false;
            // Copied out so that the senders are released after the lock is dropped: finishSent
            // may run a wakePeer callback.
            pending.assign(q->sent.begin(), q->sent.end());
            q->sent.clear();
            q->posted.clear();
            q->timers.clear();
            for (auto& w : allWindowsLocked())
                if (w->queue == q) orphans.push_back(w->handle);
            // The windows of a thread that ended go with it (their procedures are not
            // called any more: nobody is left to run them).
            for (HWND h : orphans) eraseWindowLocked(h);
        }
        // These messages were not handled; their senders wake with the result the message was
        // created with.
        for (auto& sm : pending) finishSent(*sm);
        if (!orphans.empty()) {
            publishWindows();
            notifyScreen();
        }
        HANDLE e = q->wake;
        q->wake = nullptr;
        CloseHandle(e);
    }
};

thread_local QueueHolder t_holder;
// The sent messages this thread is handling, innermost last (a procedure that serves more
// of them while it waits nests them).
thread_local std::vector<SentMessage*> t_serving;

// Both handles are normalised before they are compared, so two forms of the same handle match. A
// range of 0 to 0 lets every message through; otherwise both ends are included.
bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && normalise(m.hwnd) != normalise(filter)) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

}  // namespace

std::shared_ptr<ThreadQueue> currentQueue() {
    if (!t_holder.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        // The event resets itself, so several signals before one wait give a single wake. Whoever
        // wakes must therefore look at the whole queue, not for one particular message.
        q->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        t_holder.q = std::move(q);
    }
    return t_holder.q;
}

// Runs a window's procedure on the calling thread; the callers see to it that this is the right
// one. The procedure and the stored handle are copied under the lock and the call is made without
// it, since a procedure may send, post or destroy. A window that has gone gives 0.
LRESULT callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) return 0;
        proc = w->proc;
        hwnd = w->handle;
    }
    // The two internal messages are handled here and do not reach the window's own procedure.
    if (msg == kInternalDestroy) {
        destroyWindowHere(hwnd);
        return 0;
    }
    if (msg == kInternalCall) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

void finishSent(SentMessage& sm) {
    // Set before anyone is woken: SendMessageW's loop and the wakePeer callback both test it, and
    // a sender woken earlier could go back to sleep.
    sm.done = true;
    if (sm.wakePeer) sm.wakePeer();
    else if (sm.sender) sm.sender->signal();
}

// Lets other programs stop waiting for messages this thread is still handling, outer ones
// included. The exchange makes the wake happen once per message; done stays false, so the peer
// learns only that its message arrived.
void releaseWaitingPeers() {
    for (SentMessage* sm : t_serving)
        if (sm->wakePeer && !sm->waitsOnPerson.exchange(true)) sm->wakePeer();
}

// Returns null when the window or its thread has gone. For a thread-safe procedure the message is
// handled here on the caller's thread, so wakePeer has already run and done is already true on
// return; otherwise it waits in the owner's queue.
std::shared_ptr<SentMessage> queueFromOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                   std::function<void()> wakePeer) {
    auto sm = std::make_shared<SentMessage>();
    sm->message = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->wakePeer = std::move(wakePeer);
    std::shared_ptr<ThreadQueue> target;
    bool direct = false;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w || !w->queue->alive) return nullptr;
        sm->hwnd = w->handle;
        target = w->queue;
        direct = w->threadSafeProc;
        if (!direct) target->sent.push_back(sm);
    }
    if (direct) {
        sm->result = callProc(sm->hwnd, msg, wParam, lParam);
        finishSent(*sm);
    } else {
        target->signal();
    }
    return sm;
}

bool serveSentMessages(ThreadQueue& q) {
    bool served = false;
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard g(lock());
            if (q.sent.empty()) return served;
            sm = q.sent.front();
            // Taken off before the procedure runs: a procedure that sends or peeks comes back into
            // this loop, and must find the next message, not this one again.
            q.sent.pop_front();
        }
        t_serving.push_back(sm.get());
        sm->result = callProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
        t_serving.pop_back();
        finishSent(*sm);
        served = true;
    }
}

// Drops what is posted to the window and its timers. Messages sent to it stay queued on purpose of
// the reply: callProc finds no window, answers 0, and the sender is released.
void forgetWindowLocked(const Window& w) {
    auto& q = *w.queue;
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                  [&](const MSG& m) { return normalise(m.hwnd) == w.handle; }),
                   q.posted.end());
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == w.handle; }),
                   q.timers.end());
}

// One look at the queue; false when nothing is there.
bool peekOnce(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    // Served before the lock is taken, because the procedures called here take it themselves. The
    // filter and range do not hold sent messages back.
    serveSentMessages(q);
    std::lock_guard g(lock());
    // The index moves on only past entries that stay; after an erase the next entry has slid into
    // the same place.
    for (std::size_t i = 0; i < q.posted.size();) {
        MSG& m = q.posted[i];
        if (!m.hwnd && m.message == kInternalSync) {
            // Everything posted before it has been taken: whoever waits may go on.
            if (!remove) {
                ++i;
                continue;
            }
            SetEvent(reinterpret_cast<HANDLE>(m.lParam));
            q.posted.erase(q.posted.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (m.hwnd && !find(m.hwnd)) {
            // Posted to a window that has gone since: dropped.
            q.posted.erase(q.posted.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!matches(m, filter, lo, hi)) {
            ++i;
            continue;
        }
        *out = m;
        if (remove) q.posted.erase(q.posted.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    // Quit is a flag, not an entry, so it comes after the posted messages that match. With two
    // messages posted and PostQuitMessage(3), the caller gets both and then WM_QUIT with wParam 3.
    // The message range does not hide it, but a window filter does.
    if (q.quit && !filter) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {0, 0}};
        if (remove) q.quit = false;
        return true;
    }
    // Nothing is taken out here, even when removing: WM_PAINT is reported again until BeginPaint
    // or ValidateRect empties the update region.
    if (findPaintLocked(q, filter, lo, hi, *out)) return true;
    if (takeDueTimerLocked(q, filter, lo, hi, *out, remove)) return true;
    return false;
}

// May return with nothing to fetch, so callers peek again in a loop. A message posted between
// their peek and this wait has left the wake event set, and the wait ends at once.
void waitForQueue(ThreadQueue& q) {
    std::optional<std::uint64_t> deadline;
    {
        std::lock_guard g(lock());
        if (!q.sent.empty()) return;
        deadline = nextTimerDeadlineLocked(q);
    }
    // Waiting until the timer's clock reading, not for a timeout worked out beforehand,
    // loses nothing when the clock moves between the two (a test advancing it, a busy
    // machine).
    HANDLE wake = q.wake;
    tessaro::kernel::waitForMultipleUntil(1, &wake, FALSE, deadline);
}

// Passing the address of fn is sound because SendMessageW to a window here returns only when the
// call is over. If the window has gone, fn does not run and nobody is told.
void runOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
    SendMessageW(hwnd, kInternalCall, 0, reinterpret_cast<LPARAM>(&fn));
}

// Puts a marker behind everything already posted to the window's thread and waits until peekOnce
// removes it there. Call it from another thread: this wait serves no queue. False means no such
// window, an ended thread or a timeout.
bool syncWithWindowThread(HWND hwnd, DWORD timeoutMs) {
    std::shared_ptr<ThreadQueue> q;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (w && w->queue->alive) {
            q = w->queue;
            // A thread message: it stays queued even if the window goes meanwhile.
            q->posted.push_back(MSG{nullptr, kInternalSync, 0, reinterpret_cast<LPARAM>(done), GetTickCount(), {0, 0}});
        }
    }
    bool ok = false;
    if (q) {
        q->signal();
        ok = WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0;
    }
    CloseHandle(done);
    return ok;
}

}  // namespace tessaro::window

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !isLocal(hwnd)) return remotePost(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard g(lock());
        if (hwnd) {
            WindowPtr w = find(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            q = w->queue;
            hwnd = w->handle;
        }
    }
    // A null window means the calling thread's own queue.
    if (!q) q = currentQueue();
    {
        std::lock_guard g(lock());
        // Asked again because the lock was released in between and the owning thread may have
        // ended.
        if (!q->alive) return FALSE;
        q->posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}});
    }
    q->signal();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the caller's own thread identifier is accepted. The message has no window, so the
    // thread's loop has to handle it before dispatching.
    auto me = currentQueue();
    if (threadId != me->threadId) return FALSE;
    return PostMessageW(nullptr, msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !isLocal(hwnd)) return remoteSend(hwnd, msg, wParam, lParam);
    std::shared_ptr<ThreadQueue> target;
    bool direct;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target = w->queue;
        // On the window's own thread the procedure is called at once, ahead of everything queued;
        // waiting there would mean waiting for oneself.
        direct = w->threadSafeProc || target->threadId == GetCurrentThreadId() || !target->alive;
        if (!target->alive) return 0;
    }
    if (direct) return callProc(hwnd, msg, wParam, lParam);
    auto me = currentQueue();
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->message = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->sender = me;
    {
        std::lock_guard g(lock());
        // The ending thread clears alive and collects its sent messages under this same lock. A
        // message is thus either refused here or released by the holder, and the sender is not
        // left waiting.
        if (!target->alive) return 0;
        target->sent.push_back(sm);
    }
    target->signal();
    while (!sm->done) {
        // If thread A sends to B and B's procedure sends back to A, A handles that message here; B
        // can then finish and release A.
        if (serveSentMessages(*me)) continue;
        if (!sm->done) WaitForSingleObject(me->wake, INFINITE);
    }
    // The wake that ended the wait may have been meant for a posted message as well.
    me->signal();
    return sm->result;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
    if (!msg) return FALSE;
    auto q = currentQueue();
    return peekOnce(*q, msg, hwnd, lo, hi, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
    if (!msg) return FALSE;
    auto q = currentQueue();
    while (!peekOnce(*q, msg, hwnd, lo, hi, true)) waitForQueue(*q);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Looks without removing, so the message found is still there for the next GetMessageW. Sent
// messages are handled meanwhile but do not end the wait.
BOOL WaitMessage() {
    auto q = currentQueue();
    MSG m;
    while (!peekOnce(*q, &m, nullptr, 0, 0, false)) waitForQueue(*q);
    return TRUE;
}

// Posts the character behind what is already queued. Letter keys give lower case, so 'A' (65)
// becomes 97; digits and the five listed keys give their own code. Other keys post nothing, yet
// the result is still TRUE.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    WPARAM vk = msg->wParam;
    WPARAM ch = 0;
    if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_SPACE || vk == VK_TAB) ch = vk;
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) ch = (vk >= 'A' && vk <= 'Z') ? vk + 32 : vk;
    if (ch) PostMessageW(msg->hwnd, WM_CHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // The lParam is called as a procedure only if validTimerProc returns one for it. Otherwise
        // a timer with a window goes on to the window's procedure as a plain WM_TIMER.
        TIMERPROC proc = validTimerProc(msg->hwnd, msg->wParam, msg->lParam);
        if (proc) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
        if (!msg->hwnd) return 0;
    }
    if (!msg->hwnd) return 0;
    return callProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Keeps a flag and a code, so calling it twice before the loop sees it gives one WM_QUIT with the
// later code.
void PostQuitMessage(int code) {
    auto q = currentQueue();
    {
        std::lock_guard g(lock());
        q->quit = true;
        q->quitCode = code;
    }
    q->signal();
}
