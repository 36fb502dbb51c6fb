/*
 * Copies registry values out of the process's store into self-contained records, either all of
 * them or a single one of any type. The store lock covers just the read, and the records are built
 * after it is released.
 */
#include "platform/registry/RegistryListing.h"

#include "platform/kernel/Text.h"
#include "platform/registry/Store.h"

namespace tessaro::registry {
namespace {

ListedValue listed(int root, std::wstring key, std::wstring name, const Value& value) {
    return ListedValue{rootHandle(root), rootName(root), std::move(key), std::move(name),
                       value.type,       value.number,   value.text};
}

}  // namespace

HRESULT listValues(std::vector<ListedValue>& out) {
    out.clear();
    std::vector<StoredValue> stored;
    {
        auto lock = storeLock();
        if (const HRESULT hr = store().list(stored); FAILED(hr)) return hr;
    }
    out.reserve(stored.size());
    // Keys and names are moved out of `stored`, which is discarded afterwards; the order of the
    // rows is kept.
    for (auto& v : stored) out.push_back(listed(v.root, std::move(v.key), std::move(v.name), v.value));
    return S_OK;
}

HRESULT readAnyValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, ListedValue& out) {
    ValuePath path;
    if (const HRESULT hr = makeValuePath(root, subKey, valueName, path); FAILED(hr)) return hr;
    std::optional<Value> value;
    {
        auto lock = storeLock();
        if (const HRESULT hr = store().read(path, value); FAILED(hr)) return hr;
    }
    if (!value) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Key and name come from the caller's arguments, not from the stored row, so their spelling
    // can differ from what listValues gives.
    out = listed(path.root, text::toWide(path.key), text::toWide(path.name), *value);
    return S_OK;
}

}  // namespace tessaro::registry
