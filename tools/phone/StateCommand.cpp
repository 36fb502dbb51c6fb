// `state`: a summary of the whole device: the phone's values, what the radio publishes,
// cards and storage, and every section other command files add (tuner, screen).
#include "platform/base/DeviceFolder.h"
#include "platform/phone/NewPhone.h"
#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "tools/phone/Command.h"
#include "tools/phone/RegistryWrite.h"

#include <cstdio>

namespace tessaro::phone {
namespace {

// One registry value to show; text selects the string reader in printValue, false the DWORD
// reader.
struct Watched {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    bool text;
};

// Printed in this order under "radio:". The last field must be true for a string, as for PSName,
// and false for a DWORD.
const Watched kRadioValues[] = {
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"RadioOn", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Frequency", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Headset", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Volume", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"Recording", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"RecordingCount", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro", L"RecordLocation", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"Region", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"ChannelList", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"PlayInBackground", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"ResumePlaybackAfterCall", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"ShowStationName", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Preference", L"AlternativeFrequency", false},
    {HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", true},
};

// A failed read, whatever its HRESULT, is shown as "(not set)", so one missing value does not stop
// the rest of the summary.
void printValue(HKEY root, const wchar_t* key, const wchar_t* name, bool isText) {
    std::string shown;
    if (isText) {
        wchar_t buffer[MAX_PATH] = {};
        const HRESULT hr = RegistryGetString(root, key, name, buffer, MAX_PATH);
        shown = SUCCEEDED(hr) ? "\"" + text::toUtf8(buffer) + "\"" : "(not set)";
    } else {
        DWORD value = 0;
        const HRESULT hr = RegistryGetDWORD(root, key, name, &value);
        char number[32];
        // value starts at 0, so formatting it before hr is checked reads no unset variable. A
        // stored 9500 gives "9500 (0x251c)".
        std::snprintf(number, sizeof number, "%u (0x%x)", value, value);
        shown = SUCCEEDED(hr) ? number : "(not set)";
    }
    // A key may start with a backslash; it is dropped here, which gives the same form that
    // writeDword and writeString print.
    std::printf("  %s\\%s \"%s\" = %s\n", rootName(root).c_str(), text::toUtf8(key[0] == L'\\' ? key + 1 : key).c_str(),
                text::toUtf8(name).c_str(), shown.c_str());
}

PhoneCommand state({"state", "state",
    "Prints a summary of the device: the phone's own values, the values the radio publishes,\n"
    "the storage cards and the storage state, and the tuner and screen when those exist.",
    [](const Args& args) {
        expectArgs(args, 0, 0, "state");
        std::printf("device %s\n\nphone:\n", device::folder().c_str());
        // An entry with a text pointer is read as a string, one with null as a DWORD. The entry
        // gives only the place and the type; the value printed comes from the registry.
        for (const auto& v : device::newPhoneValues())
            printValue(v.currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, v.key, v.name, v.text != nullptr);
        std::printf("\nradio:\n");
        for (const auto& v : kRadioValues) printValue(v.root, v.key, v.name, v.text);
        std::printf("\nstorage: %s\ncards:", files::storageFull() ? "full" : "normal");
        const auto cards = flashcard::insertedCards();
        // With no card the line reads "cards: none"; otherwise the names follow in quotes on the
        // same line.
        if (cards.empty()) std::printf(" none");
        for (const auto& c : cards) std::printf(" \"%s\"%s", text::toUtf8(c.name).c_str(), c.broken ? " (broken)" : "");
        std::printf("\n");
        // print() runs without a catch here, so an exception would drop the sections after it; the
        // tuner and screen sections turn CommandFailed into a printed line themselves.
        for (const auto& section : allStateSections()) {
            std::printf("\n%s:\n", section.title.c_str());
            section.print();
        }
        return 0;
    }});

}  // namespace
}  // namespace tessaro::phone
