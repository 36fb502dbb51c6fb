// Stream devices ("FMR1:"): CreateFileW opens a device by its name, DeviceIoControl sends
// it a control code, CloseHandle (the kernel's) closes the open. Only device names of the
// form "XXXn:" are served here; the phone's files are reached through platform/files.
#pragma once

#include "platform/base/WinTypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_DEVICE_UNKNOWN 0x00000022u
#define METHOD_BUFFERED 0u
#define FILE_ANY_ACCESS 0u
#define CTL_CODE(DeviceType, Function, Method, Access)                                          \
    ((static_cast<DWORD>(DeviceType) << 16) | (static_cast<DWORD>(Access) << 14) |                \
     (static_cast<DWORD>(Function) << 2) | static_cast<DWORD>(Method))

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Opens a registered stream device. INVALID_HANDLE_VALUE with GetLastError() set when the
// name is not a device (ERROR_FILE_NOT_FOUND) or the driver refuses the open (its code,
// e.g. ERROR_DEV_NOT_EXIST for a tuner that is not fitted).
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Passes the call to the driver of the open. FALSE with ERROR_INVALID_HANDLE for a handle
// that is not an open device; otherwise what the driver answers.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);
