// Mutexes. A named mutex is shared by name by every program of the phone, so programs can
// take turns (inside one program a second create of the name opens the same mutex, with
// GetLastError() == ERROR_ALREADY_EXISTS); an unnamed one belongs to its process. Wait for one with
// WaitForSingleObject; the owning thread may take it again and must release it as often.
// A program that ends while it owns a named mutex gives it up (the next wait simply gets
// it, with WAIT_OBJECT_0). A wait for a mutex owned by another program looks again every
// few milliseconds of real time. Waiting for a named mutex together with other objects in
// one wait-all holds it against other programs until the wait is satisfied or the handle
// is closed.
#pragma once

#include "platform/base/WinTypes.h"

#define ERROR_NOT_OWNER 288u

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE hMutex);
