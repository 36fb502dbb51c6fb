/*
 * Drives the registry calls end to end: values are written, read back, deleted and listed, and
 * both the returned HRESULT and what was left in the caller's output are checked. Most of the
 * tests work on the one key kKey under HKLM and nothing here clears it between them, so a test
 * first writes the values it goes on to read. The checks for absent values rely on no test ever
 * writing the name Missing, or IsDword under HKCU. Listing is checked last in the same way, by
 * looking for two values of its own among whatever else is stored.
 */
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// HRESULT_FROM_WIN32 turns a Win32 error into a failing HRESULT: error 2 becomes 0x80070002, whose
// top bit makes it negative. That is why FAILED() holds for these three codes.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const HRESULT kWrongType = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT kTooSmall = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
// The delete test spells this key out again in lower case with a leading backslash, so a change
// here has to be made there too.
const wchar_t* const kKey = L"Software\\Tests\\Values";

TEST(RegistryValues, DwordsAndStringsRoundTripAndReplaceEachOther) {
    // The number has its top bit set, so a store or read that narrowed the value or went through a
    // smaller type would show up.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Number", 0xDEADBEEF), S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Text", L"Radio Vær 1"), S_OK);

    DWORD number = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Number", &number), S_OK);
    EXPECT_EQ(number, 0xDEADBEEFu);
    wchar_t text[32];
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"Text", text, 32), S_OK);
    EXPECT_STREQ(text, L"Radio Vær 1");

    // Writing the other type replaces the value and its type.
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Number", L""), S_OK);
    // The type check goes by what is stored now, not by what the name held first: the empty string
    // is refused as a DWORD but still reads as a string with S_OK.
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Number", &number), kWrongType);
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"Number", text, 32), S_OK);
    EXPECT_STREQ(text, L"");
}

TEST(RegistryValues, FailuresAreNegativeHresultsThatLeaveOutputsSafe) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"IsDword", 5), S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"IsString", L"x"), S_OK);
    // A root handle that is neither HKLM nor HKCU. It must give E_INVALIDARG, which keeps a bad
    // handle apart from a value that is merely absent.
    const HKEY bogusRoot = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));

    // The asString member picks the read function and also decides which of the two outputs the
    // call could have touched.
    struct Case {
        const char* what;
        HKEY root;
        const wchar_t* name;
        bool asString;
        HRESULT expected;
    };
    const Case cases[] = {
        {"missing DWORD", HKEY_LOCAL_MACHINE, L"Missing", false, kNotFound},
        {"missing string", HKEY_LOCAL_MACHINE, L"Missing", true, kNotFound},
        {"string read as DWORD", HKEY_LOCAL_MACHINE, L"IsString", false, kWrongType},
        {"DWORD read as string", HKEY_LOCAL_MACHINE, L"IsDword", true, kWrongType},
        {"other root holds nothing", HKEY_CURRENT_USER, L"IsDword", false, kNotFound},
        {"unknown root", bogusRoot, L"IsDword", false, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        // Both outputs start from known contents in each round, so a change made by one case
        // cannot hide in the next.
        DWORD number = 77;
        wchar_t text[8] = L"junk";
        // Just one of the two outputs is handed to the call. For a DWORD read the text therefore
        // stays "junk", while a failed string read must have put a terminator at its start.
        const HRESULT hr = c.asString ? RegistryGetString(c.root, kKey, c.name, text, 8)
                                      : RegistryGetDWORD(c.root, kKey, c.name, &number);
        EXPECT_EQ(hr, c.expected) << c.what;
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_EQ(number, 77u) << c.what << ": a failed read leaves the DWORD alone";
        EXPECT_STREQ(text, c.asString ? L"" : L"junk") << c.what << ": a failed string read leaves it empty";
    }

    // Bad arguments are refused even though the values exist. A count of 0 is an error because not
    // even the terminator would fit.
    wchar_t text[4];
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"IsDword", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"IsString", text, 0), E_INVALIDARG);
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"IsString", nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"IsString", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Missing"), kNotFound);
}

TEST(RegistryValues, KeysAndNamesIgnoreCaseAndALeadingBackslash) {
    // The value is written once, with the leading backslash, and then read under four spellings of
    // key and name.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\TestVolume", L"Volume", 11), S_OK);
    struct Spelling {
        const wchar_t* key;
        const wchar_t* name;
    };
    const Spelling spellings[] = {
        {L"\\ControlPanel\\TestVolume", L"Volume"},
        {L"ControlPanel\\TestVolume", L"Volume"},
        {L"\\CONTROLPANEL\\testvolume", L"VOLUME"},
        {L"controlpanel\\TestVolume", L"volume"},
    };
    for (const auto& s : spellings) {
        // Reset to 0 for each spelling, so a call that returned S_OK without storing anything
        // would fail the comparison with 11.
        DWORD value = 0;
        EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, s.key, s.name, &value), S_OK);
        EXPECT_EQ(value, 11u);
    }
    // HKLM and HKCU are separate roots.
    DWORD value = 0;
    // This has to run before the HKLM write below, since afterwards the value exists there. The
    // later HKCU read still giving 11 shows that the 22 went to the other root.
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"ControlPanel\\TestVolume", L"Volume", &value), kNotFound);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"ControlPanel\\TestVolume", L"Volume", 22), S_OK);
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, L"controlpanel\\testvolume", L"volume", &value), S_OK);
    EXPECT_EQ(value, 11u);

    // A write under another spelling changes the same value.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"CONTROLPANEL\\TESTVOLUME", L"volume", 33), S_OK);
    // Reading under the first spelling is what proves there is one value: had the write made a
    // second entry, this would still return 11.
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\TestVolume", L"Volume", &value), S_OK);
    EXPECT_EQ(value, 33u);
}

TEST(RegistryValues, DeleteRemovesOnlyThatValue) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Gone", L"soon"), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Stays", 1), S_OK);
    // Deletes under another spelling of key and name, so deletion has to match the same way as
    // reading and writing.
    EXPECT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"\\software\\tests\\values", L"GONE"), S_OK);
    wchar_t text[8];
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"Gone", text, 8), kNotFound);
    // A second delete reports not found, not success, so callers can tell whether there was
    // anything to remove.
    EXPECT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Gone"), kNotFound);
    DWORD value = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Stays", &value), S_OK);
}

TEST(RegistryValues, StringReadsAreBoundedByTheCallersCountAndTerminated) {
    const std::wstring note(10000, L'n');
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Note", note.c_str()), S_OK);

    // length counts characters without a terminator, while cch is the whole buffer including room
    // for it.
    struct Case {
        std::size_t length;
        UINT cch;
        HRESULT expected;
    };
    // 259 characters plus the terminator fill 260 exactly, and 260 characters need one more. With
    // a count of 1 there is room for the terminator alone.
    const Case cases[] = {{10000, 260, kTooSmall}, {259, 260, S_OK}, {260, 260, kTooSmall}, {5, 1, kTooSmall}};
    for (const auto& c : cases) {
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Sized", note.substr(0, c.length).c_str()), S_OK);
        // Eight extra characters of '#' follow the part the call is told about, so an overrun
        // lands in memory the test owns and can inspect.
        std::vector<wchar_t> buffer(c.cch + 8, L'#');
        EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"Sized", buffer.data(), c.cch), c.expected)
            << c.length << " in " << c.cch;
        // A string that is too long is cut, not dropped: 260 in 260 keeps 259 characters and 5 in
        // 1 keeps none. This differs from the missing and wrong-type failures, which leave the
        // text empty. The subtraction is unsigned, so a case with a count of 0 would wrap round.
        const std::size_t kept = std::min<std::size_t>(c.length, c.cch - 1);
        EXPECT_EQ(std::wstring(buffer.data()), note.substr(0, kept));
        for (std::size_t i = c.cch; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], L'#') << "wrote past the buffer";
    }
}

TEST(RegistryValues, OversizedInputIsRefusedAndTheRegistryGoesOn) {
    const std::wstring longKey(10000, L'k');
    // A leading backslash is ignored elsewhere, but a key made of nothing else must not shrink to
    // something acceptable.
    const std::wstring backslashes(10000, L'\\');
    // One character over the 255 that are accepted further down.
    const std::wstring longName(256, L'v');
    DWORD value = 0;
    wchar_t text[8];
    for (const std::wstring* key : {&longKey, &backslashes}) {
        EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key->c_str(), L"V", 1), E_INVALIDARG);
        EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key->c_str(), L"V", &value), E_INVALIDARG);
        EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, key->c_str(), L"V", text, 8), E_INVALIDARG);
        EXPECT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, key->c_str(), L"V"), E_INVALIDARG);
        NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, 0xFFFFFFFFu, {}};
        // Starts as a non-null value so that the check for nullptr proves the failed call cleared
        // it.
        HREGNOTIFY handle = reinterpret_cast<HREGNOTIFY>(1);
        EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, key->c_str(), L"V",
                                         [](HREGNOTIFY, DWORD, const BYTE*, const UINT) {}, 0, &condition, &handle),
                  E_INVALIDARG);
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, longName.c_str(), 1), E_INVALIDARG);
    // 65536 characters are refused and 65535 are accepted at the end of this test, which pins the
    // limit from both sides.
    EXPECT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Huge", std::wstring(65536, L'h').c_str()), E_INVALIDARG);

    // The limits themselves are fine.
    const std::wstring keyAtLimit = L"\\" + std::wstring(1024, L'k');
    // The string is 1025 characters long, but the leading backslash does not count towards the
    // limit of 1024.
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, keyAtLimit.c_str(), longName.substr(0, 255).c_str(), 9), S_OK);
    // Adding 1 steps over the backslash, so the key is read back by its bare 1024 characters and
    // must be the same one.
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, keyAtLimit.c_str() + 1, longName.substr(0, 255).c_str(), &value), S_OK);
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Huge", std::wstring(65535, L'h').c_str()), S_OK);
}

TEST(RegistryValues, ListingShowsEveryValueWithItsRootTypeAndSpelling) {
    // Both values use the same key path under different roots, and HKCU is written first, so
    // finding HKLM first in the list does not simply repeat the order of these writes.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\Listing\\Test", L"Count", 3), S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"Listing\\Test", L"Name", L"FM"), S_OK);

    std::vector<tessaro::registry::ListedValue> values;
    ASSERT_EQ(tessaro::registry::listValues(values), S_OK);
    const tessaro::registry::ListedValue *count = nullptr, *name = nullptr;
    // Once an HKCU entry has gone by, one later HKLM entry is enough to clear the flag. This
    // checks the order of the whole list, including values left by other tests.
    bool hklmBeforeHkcu = true, seenHkcu = false;
    for (const auto& v : values) {
        if (v.root == HKEY_CURRENT_USER) seenHkcu = true;
        if (v.root == HKEY_LOCAL_MACHINE && seenHkcu) hklmBeforeHkcu = false;
        // The listed key has no leading backslash although it was written with one, while its case
        // is kept. The pointers refer into the vector, which must not change while they are in
        // use.
        if (v.key == L"Listing\\Test" && v.name == L"Count") count = &v;
        if (v.key == L"Listing\\Test" && v.name == L"Name") name = &v;
    }
    EXPECT_TRUE(hklmBeforeHkcu);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->rootName, L"HKCU");
    EXPECT_EQ(count->type, REG_DWORD);
    EXPECT_EQ(count->number, 3u);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->rootName, L"HKLM");
    EXPECT_EQ(name->type, REG_SZ);
    EXPECT_EQ(name->text, L"FM");

    // Reads one value without the caller naming its type, and finds it whatever the case of key
    // and name.
    tessaro::registry::ListedValue one{};
    EXPECT_EQ(tessaro::registry::readAnyValue(HKEY_LOCAL_MACHINE, L"listing\\test", L"name", one), S_OK);
    EXPECT_EQ(one.text, L"FM");
    EXPECT_EQ(tessaro::registry::readAnyValue(HKEY_LOCAL_MACHINE, L"listing\\test", L"nope", one), kNotFound);
}

}  // namespace
