// Where a registry value lives: its root, its key and its name, checked and folded once at
// the call surface so that the store and the notifier compare plain strings.
#pragma once

#include "platform/registry/Registry.h"

#include <cstddef>
#include <string>

namespace tessaro::registry {

// Bounds of outside input. A key or name past them is refused with E_INVALIDARG; a string
// value past kMaxStringChars likewise.
inline constexpr std::size_t kMaxKeyChars = 1024;
inline constexpr std::size_t kMaxNameChars = 255;
inline constexpr std::size_t kMaxStringChars = 65535;

// The two roots as stored in the database.
inline constexpr int kRootLocalMachine = 1;
inline constexpr int kRootCurrentUser = 2;

struct ValuePath {
    int root = 0;
    std::string key;       // UTF-8, leading backslashes removed, as the caller spelled it
    std::string name;      // UTF-8, as spelled
    std::string keyFold;   // case-folded forms: what lookups compare
    std::string nameFold;

    bool operator==(const ValuePath& other) const {
        return root == other.root && keyFold == other.keyFold && nameFold == other.nameFold;
    }
};

// Checks and folds a root, key and value name. A null key is the root itself and a null
// name the key's default value, as on the phone. Fails with E_INVALIDARG.
HRESULT makeValuePath(HKEY root, LPCWSTR subKey, LPCWSTR valueName, ValuePath& out);

// The root as the console and listings print it ("HKLM", "HKCU").
const wchar_t* rootName(int root);
HKEY rootHandle(int root);

}  // namespace tessaro::registry
