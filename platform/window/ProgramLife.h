// Whether another program of the device is still running, decided by the kernel and not
// by a time-out: each program with windows holds a write lock on run/<pid>.alive for its
// whole life, and the kernel drops it when the process ends, however it ends. A program
// that is busy, stopped or saturated still holds its lock, so it is answered late rather
// than declared dead.
#pragma once

#include "platform/window/WindowTypes.h"

namespace tessaro::window {

// Takes this program's lock (once; before its socket and listing appear) and removes what
// a gone program with the same pid left. False when the lock file cannot be made, and the
// program then counts as gone to the others.
bool holdLifeLock();

// The program `pid` holds its lock.
bool programAlive(DWORD pid);

// Removes the files under run/ of `pid` if it is gone (under its lock, so a program that
// starts again with the same pid meanwhile keeps its own). True when it was gone.
bool removeIfGone(DWORD pid);

// This program ends: its lock file goes last, after its socket and listing.
void releaseLifeLock();

}  // namespace tessaro::window
