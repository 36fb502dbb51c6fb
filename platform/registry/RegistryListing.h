// Every value of the registry, for the console's summary of the phone's state, and one
// value of either type, for the console's `reg get`.
#pragma once

#include "platform/registry/Registry.h"

#include <string>
#include <vector>

namespace tessaro::registry {

struct ListedValue {
    HKEY root;           // HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
    std::wstring rootName;  // "HKLM" or "HKCU"
    std::wstring key;    // as first written, without a leading backslash
    std::wstring name;
    DWORD type;          // REG_DWORD or REG_SZ
    DWORD number;        // REG_DWORD
    std::wstring text;   // REG_SZ
};

// All values, HKLM first, then by key and name (ignoring case). E_FAIL when the store
// cannot be read (see storeError()).
HRESULT listValues(std::vector<ListedValue>& out);

// One value whatever its type; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when missing.
HRESULT readAnyValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, ListedValue& out);

}  // namespace tessaro::registry
