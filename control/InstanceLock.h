// The phone-wide lock of the single-instance rule. A starting copy holds it from its search
// for a running copy until its own window is listed (or it has given up), so of copies
// started together exactly one creates the window and every other one finds it. It is let
// go while a start-up warning box is open, so a copy waiting for the person's answer holds
// up no other start.
#pragma once

#include "platform/base/WinTypes.h"

class CInstanceLock {
public:
    // Takes the lock; a copy still holding it after a generous wait is taken to be stuck,
    // and the start goes on without it.
    CInstanceLock();
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    void Take();
    void Give();

private:
    HANDLE m_hMutex;
    bool m_bHeld = false;
};
