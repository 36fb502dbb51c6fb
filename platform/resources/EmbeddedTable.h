// The table the build embeds into each program (see cmake/ResourcesGenerate.cmake): a
// header, then one entry per resource, then the resources' bytes, all in one read-only
// section. Offsets are from the start of the table.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/Resources.h"

#include <span>

namespace tessaro::resources {

struct EmbeddedEntry {
    DWORD type;    // Type
    DWORD id;
    DWORD offset;  // from the table start
    DWORD size;
};

// Every resource of this program, in manifest order; empty when it embeds none.
std::span<const EmbeddedEntry> embeddedEntries();
std::span<const BYTE> bytesOf(const EmbeddedEntry& entry);

// The one module handle of this program (GetModuleHandleW(NULL)).
HMODULE ownModule();

}  // namespace tessaro::resources
