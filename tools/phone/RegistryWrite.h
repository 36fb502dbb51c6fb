// Registry writes of the console's phone-state commands: each writes one value and prints
// what it wrote, so a person sees exactly what the phone's other programs would publish.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

namespace tessaro::phone {

void writeDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value);
void writeString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value);
std::string rootName(HKEY root);

}  // namespace tessaro::phone
