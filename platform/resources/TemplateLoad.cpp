// The template resources of this program, parsed on demand.
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Templates.h"

#include <string>

namespace tessaro::resources {
namespace {

// Shared path of the three loaders: check the module, find the bytes, parse them. Each failure
// sets its own error code, so a caller can tell a foreign module, a missing resource and malformed
// text apart. typeName serves the debug message alone.
template <typename T, typename Parse>
std::optional<T> load(HINSTANCE hInstance, Type type, const wchar_t* typeName, UINT id, Parse parse) {
    if (!isOwnModule(hInstance)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    const std::optional<std::span<const BYTE>> bytes = find(type, id);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    Parsed<T> parsed = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed) {
        const std::wstring line = L"Resources: " + std::wstring(typeName) + L" " + std::to_wstring(id) +
                                  L" line " + std::to_wstring(parsed.error.line) + L": " +
                                  text::toWide(parsed.error.message) + L"\r\n";
        // The error code is set after the debug output, so that call cannot replace the value the
        // caller reads.
        OutputDebugStringW(line.c_str());
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the whole template would be
    // copied.
    return std::move(parsed.value);
}

}  // namespace

std::optional<MenuTemplate> loadMenu(HINSTANCE hInstance, UINT id) {
    return load<MenuTemplate>(hInstance, Type::Menu, L"MENU", id, parseMenu);
}

// T and the parser must belong together, since load assigns the parser's result to a Parsed<T>.
std::optional<DialogTemplate> loadDialog(HINSTANCE hInstance, UINT id) {
    return load<DialogTemplate>(hInstance, Type::Dialog, L"DIALOG", id, parseDialog);
}

std::optional<AcceleratorTable> loadAccelerators(HINSTANCE hInstance, UINT id) {
    return load<AcceleratorTable>(hInstance, Type::Accel, L"ACCEL", id, parseAccelerators);
}

}  // namespace tessaro::resources
