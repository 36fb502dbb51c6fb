// The phone's registry: DWORD and string values under keys of two roots, shared by every
// process of the device (registry.db in the device folder), with change notifications
// that reach every process. Keys are case-insensitive; a leading backslash is ignored.
// Failures are negative HRESULTs.
#pragma once

#include "platform/base/WinTypes.h"

using HKEY = struct HKEY__*;
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_DWORD 4u

enum REG_COMPARISONTYPE {
    REG_CT_EQUAL,
    REG_CT_NOT_EQUAL,
    REG_CT_GREATER,
    REG_CT_GREATER_OR_EQUAL,
    REG_CT_LESS,
    REG_CT_LESS_OR_EQUAL,
    REG_CT_CONTAINS,
    REG_CT_STARTS_WITH,
    REG_CT_ENDS_WITH,
    REG_CT_ANYCHANGE
};

struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        LPCWSTR psz;
        DWORD dw;
    } TargetValue;
};

using HREGNOTIFY = HANDLE;
// pData/cbData: the new value (a DWORD, or the string with its terminator, in bytes of
// wchar_t); cbData 0 when the value was deleted.
using REGISTRYNOTIFYCALLBACK = void (*)(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData,
                                        const UINT cbData);

// Missing value: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); wrong type:
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA); bad arguments (unknown root, null pointer, a key
// over 1024 or a name over 255 characters, a string over 65535): E_INVALIDARG; store
// unusable (corrupt, locked past the busy timeout): E_FAIL after a debug line, with the
// reason in tessaro::registry::storeError() (RegistryStatus.h).
HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData);
HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData);
// Copies at most cchData-1 characters and always terminates (cchData 0 is E_INVALIDARG);
// on failure the buffer holds an empty string. A longer value is cut and gives
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER).
HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                          UINT cchData);
HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData);
HRESULT RegistryDeleteValue(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName);

// REG_CT_ANYCHANGE with dwMask: the callback runs on the process's notification thread
// when (old & mask) != (new & mask) for a DWORD, when a string value changes (the mask
// does not apply to strings), when the value is created, and (with cbData 0) when it is
// deleted; for every such write of any process, in commit order. A null pCondition is
// any change; other comparison types are E_NOTIMPL.
HRESULT RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                               REGISTRYNOTIFYCALLBACK pfnCallback, DWORD dwUserData,
                               NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify);
// After it returns the callback of that handle does not run again: called from another
// thread while that callback runs, it waits for the callback to return; called from inside
// a callback it does not wait. A bad handle is HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE).
HRESULT RegistryCloseNotification(HREGNOTIFY hNotify);
