// FindResourceW and friends over the embedded table. An HRSRC is the address of the
// resource's table entry; an HGLOBAL is the address of its bytes.
#include "platform/kernel/Kernel.h"
#include "platform/resources/EmbeddedTable.h"
#include "platform/resources/Resources.h"

#include <cwctype>
#include <string_view>

namespace tessaro::resources {
namespace {

// Scans the table from the front, so the first entry wins if a type and id occur twice. The
// pointer refers to the table itself, which lets FindResourceW hand it out as a handle and
// entryFrom check it by address.
const EmbeddedEntry* findEntry(Type type, UINT id) {
    for (const EmbeddedEntry& entry : embeddedEntries()) {
        if (entry.type == static_cast<DWORD>(type) && entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    // Equal lengths are what keep b[i] in range in the loop below.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "#123" -> 123; anything else -> 0.
UINT numberFromName(std::wstring_view name) {
    // The length limit admits one to five digits, so value peaks at 99999 and cannot overflow; the
    // last line then turns anything above 65535 into 0. "#70000" therefore gives 0, and so does
    // "#0", which callers cannot tell from a malformed name.
    if (name.size() < 2 || name.size() > 6 || name[0] != L'#') {
        return 0;
    }
    UINT value = 0;
    for (wchar_t c : name.substr(1)) {
        if (c < L'0' || c > L'9') {
            return 0;
        }
        value = value * 10 + static_cast<UINT>(c - L'0');
    }
    return value <= 0xFFFF ? value : 0;
}

// Type::Png has no number here, so FindResourceW reaches PNG resources by the type name alone.
std::optional<Type> typeFromNumber(UINT number) {
    switch (number) {
        case 2: return Type::Bitmap;
        case 3:
        case 14: return Type::Icon;
        case 4: return Type::Menu;
        case 5: return Type::Dialog;
        case 6: return Type::Strings;
        case 9: return Type::Accel;
        case 10: return Type::RcData;
        default: return std::nullopt;
    }
}

std::optional<Type> typeFrom(LPCWSTR lpType) {
    if (lpType == nullptr) {
        return std::nullopt;
    }
    // This test must come before the view is built: a small integer passed as a pointer is not an
    // address that can be read as text.
    if (IS_INTRESOURCE(lpType)) {
        return typeFromNumber(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpType)));
    }
    const std::wstring_view name(lpType);
    // "#10" means the same as MAKEINTRESOURCE(10). A number without a type fails here, while "#0"
    // goes on to the names and matches none of them.
    if (UINT number = numberFromName(name); number != 0) {
        return typeFromNumber(number);
    }
    static constexpr std::pair<std::wstring_view, Type> kNames[] = {
        {L"BITMAP", Type::Bitmap}, {L"PNG", Type::Png},       {L"ICON", Type::Icon},
        {L"MENU", Type::Menu},     {L"DIALOG", Type::Dialog}, {L"ACCEL", Type::Accel},
        {L"RCDATA", Type::RcData}, {L"STRINGS", Type::Strings}};
    for (const auto& [word, type] : kNames) {
        if (equalsIgnoringCase(name, word)) {
            return type;
        }
    }
    return std::nullopt;
}

// 0 stands for "no usable id": null, and any name that is not "#" with a number from 1 to 65535.
// FindResourceW treats it as not found without searching the table.
UINT idFrom(LPCWSTR lpName) {
    if (lpName == nullptr) {
        return 0;
    }
    if (IS_INTRESOURCE(lpName)) {
        return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpName));
    }
    return numberFromName(lpName);
}

// Only an entry of this program's table is a resource handle.
const EmbeddedEntry* entryFrom(HRSRC hResInfo) {
    // Compares addresses as integers, so a foreign handle is tested without being dereferenced.
    // The handle < first test comes before the subtraction, which would otherwise wrap around. A
    // handle two entry sizes past first gives index 2; one byte further leaves a remainder and is
    // refused.
    const std::span<const EmbeddedEntry> entries = embeddedEntries();
    const auto first = reinterpret_cast<std::uintptr_t>(entries.data());
    const auto handle = reinterpret_cast<std::uintptr_t>(hResInfo);
    if (entries.empty() || handle < first || (handle - first) % sizeof(EmbeddedEntry) != 0 ||
        (handle - first) / sizeof(EmbeddedEntry) >= entries.size()) {
        return nullptr;
    }
    return &entries[(handle - first) / sizeof(EmbeddedEntry)];
}

}  // namespace

HMODULE ownModule() {
    // Any stable non-null value serves: this program has exactly one module.
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00010000));
}

bool isOwnModule(HINSTANCE hInstance) {
    return hInstance == nullptr || hInstance == ownModule();
}

// The lookup for callers that want bytes rather than handles. It sets no error code itself; load
// in TemplateLoad.cpp does that for a missing template.
std::optional<std::span<const BYTE>> find(Type type, UINT id) {
    if (const EmbeddedEntry* entry = findEntry(type, id)) {
        return bytesOf(*entry);
    }
    return std::nullopt;
}

}  // namespace tessaro::resources

using namespace tessaro::resources;

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    if (lpModuleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return ownModule();
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    if (!isOwnModule(hModule)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The type is resolved before the name, so a call with both wrong reports the type error.
    const std::optional<Type> type = typeFrom(lpType);
    if (!type) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const UINT id = idFrom(lpName);
    const EmbeddedEntry* entry = id != 0 ? findEntry(*type, id) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<EmbeddedEntry*>(entry));
}

// A null handle, such as one from a failed FindResourceW, ends in ERROR_INVALID_HANDLE because
// entryFrom refuses it.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    const EmbeddedEntry* entry = isOwnModule(hModule) ? entryFrom(hResInfo) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(bytesOf(*entry).data());
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const EmbeddedEntry* entry = isOwnModule(hModule) ? entryFrom(hResInfo) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}

// The handle already is the address of the bytes, so there is nothing to lock, and a null from a
// failed LoadResource comes back as null.
LPVOID LockResource(HGLOBAL hResData) {
    return hResData;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;  // embedded resources are never freed; FALSE is the success answer
}
