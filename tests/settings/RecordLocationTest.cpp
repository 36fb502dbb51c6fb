/*
 * Tests where recordings go: location 2 is the storage card, 1 the internal store, and 0 the
 * folder \My Documents. Each test prepares cards, folders and registry values on an empty device
 * folder, then creates a CTessaroSettings and checks its answers against the folders and registry
 * left behind. The store names come from the registry, so missing, mismatched and malformed names
 * are covered as well.
 */
#include "settings/TessaroSettings.h"

#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "tests/settings/SettingsFixture.h"

namespace tessaro::settings::testing {
namespace {

class RecordLocation : public SettingsTest {
protected:
    void SetUp() override { useCase(""); }
    // The order matters: useFolder empties the device folder and switches to it, so \My Documents
    // has to be created afterwards.
    void useCase(const std::string& suffix) {
        useFolder(suffix);
        ASSERT_TRUE(CreateDirectoryW(L"\\My Documents", nullptr));
    }
    void insert(const wchar_t* name, bool broken = false) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(flashcard::insertCard(name, broken, &error)) << error;
    }
    static bool isFolderOnPhone(LPCWSTR path) {
        const DWORD attributes = GetFileAttributesW(path);
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the
        // first test a missing path would pass as a folder.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

TEST_F(RecordLocation, CardIsFoundByItsFolderNameExactly) {
    struct Case {
        std::vector<std::pair<const wchar_t*, bool>> cards;  // name, broken
        const wchar_t* exStorage;
        BOOL inserted;
    };
    const Case cases[] = {
        {{{L"Storage Card", false}}, L"Storage Card", 1},
        {{{L"Other", false}, {L"Storage Card", false}}, L"Storage Card", 1},  // second card matches
        {{{L"Storage Card", false}}, L"storage card", 0},                     // case counts
        {{{L"Storage Card", true}}, L"Storage Card", 0},                      // not a folder
        {{{L"Storage Card", false}}, nullptr, 0},                             // value missing
    };
    int index = 0;
    for (const Case& c : cases) {
        // A folder per case keeps the cards and registry values of one case out of the next.
        useCase("." + std::to_string(index++));
        for (const auto& [name, broken] : c.cards) insert(name, broken);
        if (c.exStorage) setString(kSDCard, L"ExStorageFolder", c.exStorage);
        CTessaroSettings settings;
        EXPECT_EQ(settings.IsStorageCardInserted(), c.inserted) << (c.exStorage ? "" : "no value");
    }
    // Expected from the fourth case, where the name matches but the card is broken.
    EXPECT_TRUE(logged(L"[Storage Card] found, but invalid file system...\r\n\r\n"));
}

TEST_F(RecordLocation, NoCardSearchCountsAsAbsentAndFallsBackToMyDocuments) {
    setString(kSDCard, L"ExStorageFolder", L"Storage Card");
    CTessaroSettings settings;
    EXPECT_EQ(settings.IsStorageCardInserted(), 0);
    EXPECT_TRUE(logged(L"CTessaroSettings::IsStorageCardInserted() Failed to FindFirstFlashCard\r\n"));

    settings.SetRecordLocation(2);
    // The getter gives the location in effect, 0 after the fallback, while the registry keeps the
    // requested 2.
    EXPECT_EQ(settings.GetRecordLocation(), 0u);
    EXPECT_EQ(hklm(kTessaro, L"RecordLocation"), 2u);  // tried again next time
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Documents\\FM Radio");
    EXPECT_TRUE(isFolderOnPhone(L"\\My Documents\\FM Radio"));
}

TEST_F(RecordLocation, EachStoreBuildsAndCreatesItsFolder) {
    insert(L"Storage Card");
    // Stands in for the internal store, which has no helper like insert; only the FM Radio folder
    // below it is left to the settings.
    ASSERT_TRUE(CreateDirectoryW(L"\\My Storage", nullptr));
    setString(kSDCard, L"ExStorageFolder", L"Storage Card");
    setString(kSDCard, L"InStorageFolder", L"My Storage");
    CTessaroSettings settings;

    settings.SetRecordLocation(2);
    EXPECT_EQ(settings.GetRecordLocation(), 2u);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\Storage Card\\FM Radio");
    EXPECT_TRUE(isFolderOnPhone(L"\\Storage Card\\FM Radio"));

    settings.SetRecordLocation(1);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Storage\\FM Radio");
    EXPECT_TRUE(isFolderOnPhone(L"\\My Storage\\FM Radio"));

    // Must follow the step for location 1, because the path expected here is the one that step
    // left.
    settings.SetRecordLocation(5);  // unknown store: path kept, creating it again is harmless
    EXPECT_EQ(settings.GetRecordLocation(), 5u);
    EXPECT_EQ(hklm(kTessaro, L"RecordLocation"), 5u);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Storage\\FM Radio");

    settings.SetRecordLocation(0);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Documents\\FM Radio");
    EXPECT_TRUE(isFolderOnPhone(L"\\My Documents\\FM Radio"));
}

TEST_F(RecordLocation, StartUpBuildsTheStoredLocation) {
    insert(L"Storage Card");
    setString(kSDCard, L"ExStorageFolder", L"Storage Card");
    // Stored before the settings object exists. SetRecordLocation is not called in this test, so
    // the folder has to come from start-up alone.
    setHKLM(kTessaro, L"RecordLocation", 2);
    CTessaroSettings settings;
    settings.GetInitSettings();
    EXPECT_EQ(settings.GetRecordLocation(), 2u);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\Storage Card\\FM Radio");
    EXPECT_TRUE(isFolderOnPhone(L"\\Storage Card\\FM Radio"));
}

// Folder names written by other programs are joined into a path: anything but a plain
// name is refused and the recordings stay in \My Documents.
TEST_F(RecordLocation, StoreNamesThatAreNotPlainFolderNamesAreRefused) {
    // Windows really exists here, so a name that slipped through could create FM Radio inside it,
    // and the check after the loop would find it.
    ASSERT_TRUE(CreateDirectoryW(L"\\Windows", nullptr));
    for (LPCWSTR name : {L"..", L"My Storage\\..\\Windows", L"../Windows", L"Windows/x", L"\\Windows"}) {
        setString(kSDCard, L"InStorageFolder", name);
        CTessaroSettings settings;
        settings.SetRecordLocation(1);
        EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Documents\\FM Radio") << text::toUtf8(name);
    }
    EXPECT_FALSE(isFolderOnPhone(L"\\Windows\\FM Radio"));
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetRecordLocation() InStorageFolder [..] is not a folder name, "
                       L"ignored\r\n"));

    // With a real card present, the absent result below comes from the refused name and not from
    // an empty slot.
    insert(L"Storage Card");
    setString(kSDCard, L"ExStorageFolder", L"Storage Card\\..\\Windows");
    CTessaroSettings settings;
    EXPECT_EQ(settings.IsStorageCardInserted(), 0);
    settings.SetRecordLocation(2);
    EXPECT_EQ(settings.GetRecordLocation(), 0u);
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Documents\\FM Radio");
}

TEST_F(RecordLocation, IsFolderTellsFoldersFromFilesAndNothing) {
    // A broken card gives a path that exists without being a folder, the case between a real
    // folder and a missing path.
    insert(L"Broken", true);
    CTessaroSettings settings;
    EXPECT_EQ(settings.IsFolder(L"\\My Documents"), 1);
    EXPECT_EQ(settings.IsFolder(L"\\Broken"), 0);
    EXPECT_EQ(settings.IsFolder(L"\\Nowhere"), 0);
}

}  // namespace
}  // namespace tessaro::settings::testing
