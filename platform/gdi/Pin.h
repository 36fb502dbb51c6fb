// Inside the drawing layer: how a GDI call keeps the objects it looks up alive without a
// reference count per look-up. A call pins its thread while it runs; an object removed
// from the handle table is set aside, not let go, until every thread that was pinned when
// it went has unpinned. A paint makes hundreds of look-ups, and the atomic increments and
// decrements of a shared_ptr per look-up cost more than the rest of them once the process
// has a second thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tessaro::gdi {

struct Object;

namespace pin {
// Nesting of the pins of this thread; only the outermost one announces itself.
inline constinit thread_local int depth = 0;
void enter();  // announces the thread as inside a call, at the table's current epoch
void leave();  // announces it outside, and lets go of what nobody can still hold
}  // namespace pin

// Alive for the length of a GDI call (held by every Ref): while any Pin of a thread lives,
// nothing that thread found in the table is freed, even if another thread deletes it.
class Pin {
public:
    Pin() noexcept {
        if (pin::depth++ == 0) pin::enter();
    }
    Pin(const Pin&) noexcept : Pin() {}
    Pin& operator=(const Pin&) noexcept { return *this; }
    ~Pin() {
        if (--pin::depth == 0) pin::leave();
    }
};

// Hands over the table's reference of a removed object: it is dropped once no other
// thread can still be using what it looked up before the removal. The calling thread's
// own call must not touch the object again.
void retire(std::shared_ptr<Object> object);

}  // namespace tessaro::gdi
