/*
 * Fills a device folder with a new phone's registry values, folders and storage card, once per
 * folder. A marker file records that setup is done, so later calls return after one existence
 * check. Without it, a file lock lets one process at a time go through a table of default values,
 * write those the registry lacks, then create the folders. The marker comes last, so a setup that
 * stopped on a registry error runs again at the next call.
 */
#include "platform/phone/NewPhone.h"

#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStatus.h"

#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaro::device {

const std::vector<NewPhoneValue>& newPhoneValues() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. In a row with text, the number is ignored.
    static const std::vector<NewPhoneValue> values = {
        {false, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 1, nullptr, "headset plugged in"},
        {false, L"System\\State\\PeltMan", L"Pelt_Battery", 100, nullptr, "battery full (percent)"},
        {true, L"\\ControlPanel\\Volume", L"Volume", 0xFFFFFFFFu, nullptr, "system volume at its loudest (both channels)"},
        {true, L"\\ControlPanel\\BackLight", L"BatteryTimeout", 30, nullptr, "backlight off after 30 s on battery"},
        {true, L"\\ControlPanel\\BackLight", L"ACTimeout", 60, nullptr, "backlight off after 60 s on external power"},
        {true, L"ControlPanel\\VibeTonz", L"TouchVibeOn", 1, nullptr, "touch vibration on"},
        {true, L"ControlPanel\\VibeTonz", L"TouchVibeStrength", 2, nullptr, "touch vibration strength step 2 of 0..3"},
        {false, L"System\\State\\Phone", L"Status", 0, nullptr, "no call"},
        {false, L"System\\State\\Phone", L"Active Call Count", 0, nullptr, "no call"},
        {false, L"System\\State\\Velmora\\Keypad", L"SleepToRadio", 0, nullptr, "power key not pressed"},
        {false, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", 0, nullptr, "TV output off"},
        {true, L"Software\\Velmora\\Camera", L"Run", 0, nullptr, "camera program not running"},
        {false, L"System\\State\\Velmora\\Tessaro\\Alarm", L"RadioOn", 0, nullptr, "no radio alarm"},
        {false, L"System\\State\\Velmora\\Phone", L"CSC_Country", 0, nullptr, "no country code"},
        {false, L"System\\State\\Velmora\\SDCARD", L"InStorageFolder", 0, L"My Storage", "internal storage folder"},
        {false, L"System\\State\\Velmora\\SDCARD", L"ExStorageFolder", 0, L"Storage Card", "storage card folder"},
    };
    return values;
}

namespace {

// Holds an exclusive lock on setup.lock for its scope. flock blocks until the current holder
// closes its descriptor, and the kernel also drops the lock when a process dies, so a leftover
// file blocks nobody.
class SetupLock {
public:
    SetupLock() : fd_(::open((folder() / "setup.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~SetupLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;

private:
    int fd_;
};

// Only "not found" counts as missing; any other result leaves the value alone. So the 8-unit
// buffer need not hold the whole text, such as the 12 characters of "Storage Card".
bool valueMissing(HKEY root, const NewPhoneValue& v) {
    if (v.text) {
        wchar_t buffer[8];
        const HRESULT hr = RegistryGetString(root, v.key, v.name, buffer, 8);
        return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    DWORD value = 0;
    return RegistryGetDWORD(root, v.key, v.name, &value) == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

}  // namespace

bool ensureNewPhone(std::string* error) {
    const auto marker = folder() / "phone.ok";
    std::error_code ec;
    if (std::filesystem::exists(marker, ec)) return true;

    SetupLock lock;
    // Another process may have finished the setup while this one waited for the lock, so the
    // marker is checked again.
    if (std::filesystem::exists(marker, ec)) return true;

    // A registry that cannot be read (damaged, locked) is an error to show, not a phone to
    // set up: marking it set up would leave the values missing once the file is repaired.
    if (DWORD probe = 0; RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Status", &probe) == E_FAIL) {
        if (error) *error = registry::storeError();
        return false;
    }

    for (const auto& v : newPhoneValues()) {
        const HKEY root = v.currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // Values written by an earlier, interrupted setup are passed over here too, which makes a
        // repeated run harmless.
        if (!valueMissing(root, v)) continue;
        const HRESULT hr = v.text ? RegistrySetString(root, v.key, v.name, v.text)
                                  : RegistrySetDWORD(root, v.key, v.name, v.number);
        if (FAILED(hr)) {
            if (error) {
                char message[96];
                // The text with its eight hex digits takes 61 characters, so it fits the 96-byte
                // buffer.
                std::snprintf(message, sizeof message, "cannot set up the registry of the new phone (hr = 0x%08x)",
                              static_cast<unsigned>(hr));
                *error = message;
            }
            return false;
        }
    }

    const auto fs = files::fsRoot();
    std::filesystem::create_directories(fs / "Windows", ec);
    std::filesystem::create_directories(fs / "My Documents", ec);
    std::filesystem::create_directories(fs / "My Storage", ec);
    // An existing "cards" entry means the folder already has its card state, which is then left as
    // it is.
    if (!std::filesystem::exists(folder() / "cards", ec)) flashcard::insertCard(L"Storage Card", false, nullptr);

    if (std::FILE* f = std::fopen(marker.c_str(), "w")) {
        std::fputs("This device folder has been set up as a new phone.\n", f);
        std::fclose(f);
    }
    return true;
}

}  // namespace tessaro::device
