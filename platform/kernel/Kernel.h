// Threads, events, waits, sleeps, the tick count, handles and the last error: the
// Win32-shaped kernel surface the programs call. Every timed wait, sleep and tick goes
// through the one clock of Clock.h.
#pragma once

#include "platform/base/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u
#define STILL_ACTIVE 0x00000103u
#define CREATE_SUSPENDED 0x00000004u

// Threads. The handle is waitable and becomes signalled when the thread function returns.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);
// Starts a thread created with CREATE_SUSPENDED; answers the previous suspend count, or
// (DWORD)-1 for a bad handle.
DWORD ResumeThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then the value its function returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Events. A named event is shared by name by every program of the phone: a second create
// of the same name, in this program or another, opens the same event (GetLastError() ==
// ERROR_ALREADY_EXISTS) and ignores the reset mode and initial state it was given. The
// name lives while any program holds a handle to the event; after the last CloseHandle
// the next create makes a new event. (A name whose file name would pass 200 bytes stays
// inside its program.)
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                    BOOL bInitialState, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Waits. Wait-any serves the lowest signalled index; an auto-reset event is reset by the
// wait that is satisfied by it, so one SetEvent releases one wait however often it was
// set before. Wait-all consumes nothing until every object is signalled together. A
// timeout ends the wait once the clock has moved on by that many milliseconds (see
// Clock.h). WAIT_FAILED: a bad, closed or unwaitable handle (ERROR_INVALID_HANDLE), or
// a count of 0 or more than MAXIMUM_WAIT_OBJECTS (ERROR_INVALID_PARAMETER).
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);

// Sleep(0) only yields; Sleep(INFINITE) never returns.
void Sleep(DWORD dwMilliseconds);
// Milliseconds since the clock started, 32 bits, wrapping.
DWORD GetTickCount();

BOOL CloseHandle(HANDLE hObject);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Ends the program at once with that exit code: the handlers registered with
// std::at_quick_exit run (they take the program off the phone's window directory), then
// the process ends without running static destructors, so no destructor runs under a
// thread that is still working (the display thread, a worker, the notification thread).
[[noreturn]] void ExitProcess(UINT uExitCode);
