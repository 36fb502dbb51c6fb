#include "platform/resources/EmbeddedTable.h"

#include <cstring>

// Defined by the generated assembler file of a program that embeds resources; a program
// without one sees a null address and an empty table.
extern "C" const unsigned char tessaro_resource_table[] __attribute__((weak));

namespace tessaro::resources {
namespace {

constexpr DWORD kMagic = 0x53455254;  // "TRES"

struct Header {
    DWORD magic;
    DWORD count;
};

}  // namespace

std::span<const EmbeddedEntry> embeddedEntries() {
    const unsigned char* base = tessaro_resource_table;
    if (base == nullptr) {
        return {};
    }
    Header header;
    std::memcpy(&header, base, sizeof header);
    if (header.magic != kMagic) {
        return {};
    }
    // The generator aligns the table to 16 bytes and writes 4-byte fields only.
    return {reinterpret_cast<const EmbeddedEntry*>(base + sizeof(Header)), header.count};
}

std::span<const BYTE> bytesOf(const EmbeddedEntry& entry) {
    return {reinterpret_cast<const BYTE*>(tessaro_resource_table) + entry.offset, entry.size};
}

}  // namespace tessaro::resources
