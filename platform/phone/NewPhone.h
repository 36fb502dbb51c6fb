// The state of a new phone: what a device folder holds the first time any program of the
// phone uses it. Programs and the console call ensureNewPhone() at start; it only fills
// in what is missing, so it never overwrites a value someone has changed.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

namespace tessaro::device {

struct NewPhoneValue {
    bool currentUser;  // HKCU, else HKLM
    const wchar_t* key;
    const wchar_t* name;
    DWORD number;          // used when text is null
    const wchar_t* text;   // a string value
    const char* meaning;   // one line for the README and `state`
};

// Every registry value a new phone gets.
const std::vector<NewPhoneValue>& newPhoneValues();

// Sets up the device folder on first use: the registry values above, the folders
// "\Windows", "\My Documents", and the two stores "\My Storage" (internal) and
// "\Storage Card" (an inserted card). Returns false with a message when the registry
// cannot be written.
bool ensureNewPhone(std::string* error = nullptr);

}  // namespace tessaro::device
