// The registry calls of the phone's shell, over the process's store and notifier.
#include "platform/registry/Registry.h"

#include "platform/kernel/Text.h"
#include "platform/registry/Notifier.h"
#include "platform/registry/Store.h"

#include <cwchar>

using namespace tessaro::registry;

namespace {

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const HRESULT kWrongType = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// The store reports a missing value as success with an empty optional. This turns that case into
// kNotFound, so a caller that has checked for failure may dereference `out` without testing it
// again.
HRESULT readValue(HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, std::optional<Value>& out) {
    ValuePath path;
    if (const HRESULT hr = makeValuePath(hKey, subKey, valueName, path); FAILED(hr)) return hr;
    // Taken after the path is checked, so bad arguments fail without waiting for another thread's
    // store call. It is held until return because the store's methods do not lock.
    auto lock = storeLock();
    if (const HRESULT hr = store().read(path, out); FAILED(hr)) return hr;
    return out ? S_OK : kNotFound;
}

// Shared by both setters, which differ only in the Value they build. A value of the other type
// already stored under the path is replaced, since no type check is made here.
HRESULT writeValue(HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, const Value& value) {
    ValuePath path;
    if (const HRESULT hr = makeValuePath(hKey, subKey, valueName, path); FAILED(hr)) return hr;
    auto lock = storeLock();
    return store().write(path, value);
}

}  // namespace

HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    if (!pdwData) return E_INVALIDARG;
    std::optional<Value> value;
    if (const HRESULT hr = readValue(hKey, pszSubKey, pszValueName, value); FAILED(hr)) return hr;
    // On this and every earlier failure *pdwData keeps what the caller had in it.
    if (value->type != REG_DWORD) return kWrongType;
    *pdwData = value->number;
    return S_OK;
}

HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    return writeValue(hKey, pszSubKey, pszValueName, Value::ofNumber(dwData));
}

HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData, UINT cchData) {
    if (!pszData || cchData == 0) return E_INVALIDARG;
    // Whatever happens the caller's buffer ends up terminated: empty on failure.
    pszData[0] = L'\0';
    std::optional<Value> value;
    if (const HRESULT hr = readValue(hKey, pszSubKey, pszValueName, value); FAILED(hr)) return hr;
    if (value->type != REG_SZ) return kWrongType;
    tessaro::text::copyTo(pszData, cchData, value->text);
    // The terminator needs a place too, so the test is strict: a text of 5 characters fits when
    // cchData is 6, but with cchData 5 the buffer holds the first 4 and the call reports the cut.
    return value->text.size() < cchData ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    if (!pszData) return E_INVALIDARG;
    // The scan stops one character past the limit, so an overlong string is recognised without
    // walking all of it. A text of exactly kMaxStringChars is accepted.
    const std::size_t length = wcsnlen(pszData, kMaxStringChars + 1);
    if (length > kMaxStringChars) return E_INVALIDARG;
    return writeValue(hKey, pszSubKey, pszValueName, Value::ofText(std::wstring(pszData, length)));
}

HRESULT RegistryDeleteValue(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName) {
    ValuePath path;
    if (const HRESULT hr = makeValuePath(hKey, pszSubKey, pszValueName, path); FAILED(hr)) return hr;
    auto lock = storeLock();
    return store().remove(path);
}

HRESULT RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                               REGISTRYNOTIFYCALLBACK pfnCallback, DWORD dwUserData,
                               NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    // Checked on its own first, because the handle is cleared next and every later failure then
    // leaves the caller with a null handle.
    if (!phNotify) return E_INVALIDARG;
    *phNotify = nullptr;
    if (!pfnCallback) return E_INVALIDARG;
    // Without a condition any change of the value notifies.
    if (pCondition && pCondition->ctComparisonType != REG_CT_ANYCHANGE) return E_NOTIMPL;

    auto registration = std::make_shared<Registration>();
    if (const HRESULT hr = makeValuePath(hKey, pszSubKey, pszValueName, registration->path); FAILED(hr)) return hr;
    registration->mask = pCondition ? pCondition->dwMask : 0xFFFFFFFFu;
    registration->callback = pfnCallback;
    registration->userData = dwUserData;
    {
        // The baseline ties the value to a change number. If it carries number 41 and another
        // process commits change 42 before the registration is published, the notification thread
        // still finds 42, since it reads everything after seenSeq.
        Baseline baseline;
        // The block ends before addRegistration, so the store lock is not held while the
        // notifier's lock is taken.
        auto lock = storeLock();
        if (const HRESULT hr = store().readBaseline(registration->path, baseline); FAILED(hr)) return hr;
        registration->last = std::move(baseline.value);
        registration->seenSeq = baseline.seq;
        registration->database = std::move(baseline.database);
    }
    // From here the notification thread may use the registration, so its fields must all be set by
    // now. *phNotify is written only on success.
    return addRegistration(std::move(registration), phNotify);
}

HRESULT RegistryCloseNotification(HREGNOTIFY hNotify) { return removeRegistration(hNotify); }
