/*
 * Stores one registry value and echoes it to stdout only after the write has succeeded; a failed
 * HRESULT throws CommandFailed instead, so a printed line means the registry call reported
 * success.
 */
#include "tools/phone/RegistryWrite.h"

#include "platform/kernel/Text.h"
#include "tools/phone/Command.h"

#include <cstdio>

namespace tessaro::phone {

// A root other than HKEY_CURRENT_USER is labelled HKLM.
std::string rootName(HKEY root) { return root == HKEY_CURRENT_USER ? "HKCU" : "HKLM"; }

namespace {
// Drops one leading backslash from the key, so that exactly one stands between root and key. The
// key must not be null, since its first character is read.
std::string fullName(HKEY root, const wchar_t* key, const wchar_t* name) {
    return rootName(root) + "\\" + text::toUtf8(key[0] == L'\\' ? key + 1 : key) + " \"" + text::toUtf8(name) + "\"";
}

[[noreturn]] void failed(const std::string& what, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(hr));
    throw CommandFailed{"cannot write " + what + " (hr = " + code + ")"};
}
}  // namespace

void writeDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) {
    const HRESULT hr = RegistrySetDWORD(root, key, name, value);
    if (FAILED(hr)) failed(fullName(root, key, name), hr);
    std::printf("%s = %u (0x%x)\n", fullName(root, key, name).c_str(), value, value);
}

void writeString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    const HRESULT hr = RegistrySetString(root, key, name, value.c_str());
    if (FAILED(hr)) failed(fullName(root, key, name), hr);
    std::printf("%s = \"%s\"\n", fullName(root, key, name).c_str(), text::toUtf8(value).c_str());
}

}  // namespace tessaro::phone
