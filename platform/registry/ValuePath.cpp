#include "platform/registry/ValuePath.h"

#include "platform/kernel/Text.h"

#include <cwchar>

namespace tessaro::registry {
namespace {

// Keys and names are compared without regard to case. Folding is ASCII only: every key
// and value name of the phone is ASCII, and a locale-dependent fold would make two
// processes disagree about which key a name means.
std::string fold(const std::string& utf8) {
    std::string out = utf8;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Length of a caller's text, looking no further than the bound (a caller may pass a huge
// or unterminated buffer; we never read more than bound + 1 units of it).
std::size_t boundedLength(LPCWSTR text, std::size_t bound) { return text ? wcsnlen(text, bound + 1) : 0; }

}  // namespace

HRESULT makeValuePath(HKEY root, LPCWSTR subKey, LPCWSTR valueName, ValuePath& out) {
    if (root == HKEY_LOCAL_MACHINE)
        out.root = kRootLocalMachine;
    else if (root == HKEY_CURRENT_USER)
        out.root = kRootCurrentUser;
    else
        return E_INVALIDARG;

    // Leading backslashes are skipped before the bound is applied, so that "\ControlPanel"
    // and "ControlPanel" have the same limit.
    LPCWSTR key = subKey ? subKey : L"";
    std::size_t skipped = 0;
    while (key[0] == L'\\' && skipped <= kMaxKeyChars) {
        ++key;
        ++skipped;
    }
    if (skipped > kMaxKeyChars) return E_INVALIDARG;
    const std::size_t keyLength = boundedLength(key, kMaxKeyChars);
    const std::size_t nameLength = boundedLength(valueName, kMaxNameChars);
    if (keyLength > kMaxKeyChars || nameLength > kMaxNameChars) return E_INVALIDARG;

    out.key = text::toUtf8(std::wstring_view(key, keyLength));
    out.name = text::toUtf8(std::wstring_view(valueName ? valueName : L"", nameLength));
    out.keyFold = fold(out.key);
    out.nameFold = fold(out.name);
    return S_OK;
}

const wchar_t* rootName(int root) { return root == kRootCurrentUser ? L"HKCU" : L"HKLM"; }

HKEY rootHandle(int root) { return root == kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

}  // namespace tessaro::registry
