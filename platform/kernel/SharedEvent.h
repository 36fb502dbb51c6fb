// The state of a named event as every program of the phone sees it: a small file per
// name in the device's run/events/ folder, mapped into each program that holds the event.
//
// An event lives while any program holds it: each holder keeps a shared flock on its
// file, and a program that opens a name nobody holds (a file left by a program that
// ended) starts it afresh with its own reset mode and initial state. A set by one program
// wakes the waits of the others through one futex word of the folder, on which each
// program that holds a named event runs a small watcher thread. A program that is alone
// with an event sets it without a system call.
//
// Across programs an auto-reset event is consumed by the first wait that sees it in each
// program: two programs waiting at the very moment of one set may both be released.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaro::kernel::detail {

struct SharedEventState {
    std::atomic<std::uint32_t> signalled;
    std::atomic<std::uint32_t> manualReset;
    // Programs that hold the event; a program that died holding it leaves it one too high
    // (which only costs a wake-up) until the event starts afresh.
    std::atomic<std::uint32_t> holders;
    std::atomic<std::uint32_t> reserved;
};

struct EventFolder;

class SharedEvent {
public:
    // Opens (or starts) the event of that name; null when the name cannot be shared (no
    // usable run/ folder, a name too long for a file name): the event is then this
    // program's own. *existed tells whether another program held it already.
    static std::unique_ptr<SharedEvent> open(const std::wstring& name, bool manualReset, bool initialState,
                                             bool* existed);
    ~SharedEvent();
    SharedEvent(const SharedEvent&) = delete;
    SharedEvent& operator=(const SharedEvent&) = delete;

    bool manualReset() const { return m_state->manualReset.load(std::memory_order_relaxed) != 0; }
    bool signalled() const { return m_state->signalled.load(std::memory_order_acquire) != 0; }
    // Set; then wakeOthers() (outside the kernel lock) wakes the other programs' waits.
    void set() { m_state->signalled.store(1, std::memory_order_release); }
    void wakeOthers();
    void reset() { m_state->signalled.store(0, std::memory_order_release); }
    // The wait that this signal satisfied takes it (auto reset).
    void consume() { m_state->signalled.store(0, std::memory_order_release); }

private:
    SharedEvent(EventFolder* folder, int fd, std::string path, SharedEventState* state)
        : m_folder(folder), m_fd(fd), m_path(std::move(path)), m_state(state) {}

    EventFolder* m_folder;
    int m_fd;
    std::string m_path;
    SharedEventState* m_state;
};

}  // namespace tessaro::kernel::detail
