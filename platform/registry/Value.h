// One registry value as the store keeps it: a DWORD or a string.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

namespace tessaro::registry {

struct Value {
    DWORD type = REG_NONE;  // REG_DWORD or REG_SZ
    DWORD number = 0;       // REG_DWORD
    std::wstring text;      // REG_SZ

    static Value ofNumber(DWORD n) { return Value{REG_DWORD, n, {}}; }
    static Value ofText(std::wstring t) { return Value{REG_SZ, 0, std::move(t)}; }

    bool operator==(const Value& other) const {
        if (type != other.type) return false;
        return type == REG_DWORD ? number == other.number : text == other.text;
    }
};

}  // namespace tessaro::registry
