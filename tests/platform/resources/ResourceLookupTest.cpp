// FindResourceW / LoadResource / SizeofResource / LockResource over the fixture manifest.
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the expected bytes from the source tree named by TESSARO_SOURCE, or from the current
// directory if that is unset. The checks use EXPECT because ASSERT needs a function returning
// void, so a missing file is recorded as a failure and yields an empty vector.
std::vector<BYTE> fixtureBytes(const std::string& relative) {
    const char* source = std::getenv("TESSARO_SOURCE");
    EXPECT_NE(source, nullptr);
    std::ifstream in(std::string(source ? source : ".") + "/tests/platform/resources/fixture/" + relative,
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through the Win32 sequence of find, load, lock and size, and copies the result. Both a
// failed lookup and a null lock give an empty vector, so callers must rule out an empty
// expectation.
std::vector<BYTE> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC info = FindResourceW(module, name, type);
    if (info == nullptr) {
        return {};
    }
    HGLOBAL data = LoadResource(module, info);
    const auto* bytes = static_cast<const BYTE*>(LockResource(data));
    const DWORD size = SizeofResource(module, info);
    if (bytes == nullptr) {
        return {};
    }
    // Every resource ends in a zero byte beyond its size.
    EXPECT_EQ(bytes[size], 0);
    // The copy stops at size, so the extra zero byte is checked but not compared with the file.
    return {bytes, bytes + size};
}

// name and type each hold either a number packed by MAKEINTRESOURCE or a real string. file is
// relative to the fixture directory.
struct LookupCase {
    const char* label;
    LPCWSTR name;
    LPCWSTR type;
    const char* file;
};

TEST(ResourceLookup, EachTypeGivesTheListedFileByteForByte) {
    const LookupCase cases[] = {
        {"bitmap", MAKEINTRESOURCE(138), RT_BITMAP, "tiny.bmp"},
        {"png by type name", MAKEINTRESOURCE(236), L"PNG", "more/title.png"},
        {"png, type name in other case", MAKEINTRESOURCE(236), L"png", "more/title.png"},
        {"rcdata", MAKEINTRESOURCE(1), RT_RCDATA, "data.bin"},
        {"menu", MAKEINTRESOURCE(4), RT_MENU, "menu.txt"},
        {"dialog", MAKEINTRESOURCE(105), RT_DIALOG, "about.dlg"},
        {"accelerators", MAKEINTRESOURCE(2), RT_ACCELERATOR, "keys.acc"},
        {"icon", MAKEINTRESOURCE(101), RT_ICON, "more/app.ico"},
        {"icon group", MAKEINTRESOURCE(101), RT_GROUP_ICON, "more/app.ico"},
        {"name as #number", L"#138", RT_BITMAP, "tiny.bmp"},
    };
    // A null module and the program's own handle must reach the same table.
    for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
        for (const LookupCase& c : cases) {
            SCOPED_TRACE(c.label);
            const std::vector<BYTE> expected = fixtureBytes(c.file);
            // Without this, an unreadable fixture and a failed lookup would both be empty and
            // compare as equal.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(resourceBytes(module, c.name, c.type), expected);
        }
    }
}

TEST(ResourceLookup, MissingResourcesFailWithTheirReason) {
    struct Missing {
        const char* label;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // The error tells an unknown type from a known type without that entry: 236 exists as a PNG,
    // so asking for it as a bitmap is a missing name, but asking for it as JPEG is a missing type.
    const Missing cases[] = {
        {"missing id", MAKEINTRESOURCE(139), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"id of another type", MAKEINTRESOURCE(236), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"id 0", MAKEINTRESOURCE(0), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a name, not a number", L"TITLE", L"PNG", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"malformed #number", L"#12x", L"PNG", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown type name", MAKEINTRESOURCE(236), L"JPEG", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"unknown type number", MAKEINTRESOURCE(1), MAKEINTRESOURCE(23), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"null type", MAKEINTRESOURCE(1), nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case, so a code left by the one before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(ResourceLookup, ForeignModulesAndHandlesAreRefused) {
    // Neither null nor the program's own handle. The lookup fails although bitmap 138 exists, so
    // the module is really examined.
    HMODULE foreign = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x12340000));
    EXPECT_EQ(FindResourceW(foreign, MAKEINTRESOURCE(138), RT_BITMAP), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"coredll.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // A handle that is not one of the table's entries is not dereferenced.
    int notAResource = 0;
    HRSRC bogus = reinterpret_cast<HRSRC>(&notAResource);
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(ResourceLookup, ByteLookupByTypeAndId) {
    using tessaro::resources::Type;
    const auto png = tessaro::resources::find(Type::Png, 236);
    ASSERT_TRUE(png.has_value());
    const std::vector<BYTE> expected = fixtureBytes("more/title.png");
    EXPECT_EQ(std::vector<BYTE>(png->begin(), png->end()), expected);
    // Ids are separate for each type: 138 is a bitmap and 236 a PNG, and neither is found under
    // the other.
    EXPECT_FALSE(tessaro::resources::find(Type::Png, 138).has_value());
    EXPECT_FALSE(tessaro::resources::find(Type::Bitmap, 236).has_value());
}

}  // namespace
