/*
 * Exercises the phone's file calls on a temporary host folder: path mapping, folders, searches,
 * deletion, free space and flash cards. Device paths are translated to host paths below fsRoot(),
 * and the tests look at both sides, creating through one and checking through the other. The
 * fixture points the process-wide device folder at a fresh directory and takes it away afterwards.
 * Most failures are checked through GetLastError(), which has to be read before another call can
 * change it.
 */
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("tessaro-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        tessaro::device::setFolder(dir_);
    }
    void TearDown() override {
        // The device folder is unset first, so it does not point at a directory that is being
        // deleted.
        tessaro::device::setFolder({});
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(FilesTest, DevicePathsMapIntoFsAndNeverLeaveIt) {
    const auto root = tessaro::files::fsRoot();
    // Accepted paths start with a separator of either kind; "." and doubled separators drop out. A
    // ".." is refused even where it would stay inside, as in "\a\..", and so is a colon anywhere.
    struct Case {
        const wchar_t* path;
        const char* host;  // relative to fs/, or null when refused
    } cases[] = {
        {L"\\Windows\\Tessaro_Europe1.xml", "Windows/Tessaro_Europe1.xml"},
        {L"\\My Documents\\FM Radio", "My Documents/FM Radio"},
        {L"/Windows/./a", "Windows/a"},
        {L"\\Windows\\\\b", "Windows/b"},
        {L"\\", ""},
        {L"\\..\\etc\\passwd", nullptr},
        {L"\\Windows\\..\\..\\x", nullptr},
        {L"\\a\\..", nullptr},
        {L"Windows\\relative", nullptr},
        {L"", nullptr},
        {L"C:\\Windows", nullptr},
        {L"\\a:b", nullptr},
    };
    for (const auto& c : cases) {
        const auto host = tessaro::files::toHostPath(c.path);
        if (!c.host) {
            EXPECT_FALSE(host.has_value()) << std::filesystem::path(c.path);
            continue;
        }
        // Has to be an ASSERT: the next line dereferences the optional.
        ASSERT_TRUE(host.has_value()) << std::filesystem::path(c.path);
        // The root is compared on its own because appending an empty path adds a trailing
        // separator, and the two paths would then differ.
        EXPECT_EQ(*host, std::string(c.host).empty() ? root : root / c.host);
    }
    EXPECT_FALSE(CreateDirectoryW(L"\\..\\outside", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // With fs/ directly below dir_, an escaping "\..\outside" would have landed exactly here.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "outside"));
}

TEST_F(FilesTest, FoldersFilesAttributesAndSearch) {
    ASSERT_TRUE(CreateDirectoryW(L"\\My Documents", nullptr));
    EXPECT_FALSE(CreateDirectoryW(L"\\My Documents", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Missing parents are not created along the way.
    EXPECT_FALSE(CreateDirectoryW(L"\\No\\Such\\Parent", nullptr));
    ASSERT_TRUE(CreateDirectoryW(L"\\My Documents\\FM Radio", nullptr));
    // Written on the host side with 1 and 2 bytes, so the search can be checked for sizes as well
    // as names. Each temporary stream closes at the end of its statement, so the data is in the
    // file before the search starts.
    std::ofstream(tessaro::files::fsRoot() / "My Documents" / "FM Radio" / "RADIO-0000.mp3") << "x";
    std::ofstream(tessaro::files::fsRoot() / "My Documents" / "FM Radio" / "RADIO-0001.mp3") << "yy";
    std::ofstream(tessaro::files::fsRoot() / "My Documents" / "FM Radio" / "notes.txt") << "z";

    EXPECT_EQ(GetFileAttributesW(L"\\My Documents\\FM Radio") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"\\My Documents\\FM Radio\\notes.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(L"\\My Documents\\missing"), INVALID_FILE_ATTRIBUTES);

    WIN32_FIND_DATAW data;
    // The pattern's case differs from the files' on purpose: matching ignores case, and notes.txt
    // stays out.
    HANDLE h = FindFirstFileW(L"\\My Documents\\FM Radio\\radio-*.MP3", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The first match comes from FindFirstFileW itself, so the lists start with it; a loop over
    // FindNextFileW alone would lose it.
    std::vector<std::wstring> names{data.cFileName};
    std::vector<DWORD> sizes{data.nFileSizeLow};
    while (FindNextFileW(h, &data)) {
        names.push_back(data.cFileName);
        sizes.push_back(data.nFileSizeLow);
    }
    // The end of the list is reported as a failed call with this code, which tells it apart from a
    // real error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // The first close ends the handle, so a second one is refused.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"RADIO-0000.mp3", L"RADIO-0001.mp3"}));
    EXPECT_EQ(sizes, (std::vector<DWORD>{1, 2}));

    // A plain name finds the entry itself; the directory bit tells a folder from a file.
    h = FindFirstFileW(L"\\My Documents\\FM Radio", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(data.cFileName), L"FM Radio");
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_EQ(FindFirstFileW(L"\\My Documents\\nothing*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A folder is not deleted as a file, and the file inside it is still there for the next call.
    EXPECT_FALSE(DeleteFileW(L"\\My Documents\\FM Radio"));
    EXPECT_TRUE(DeleteFileW(L"\\My Documents\\FM Radio\\notes.txt"));
    EXPECT_FALSE(DeleteFileW(L"\\My Documents\\FM Radio\\notes.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, StorageFullLeavesNoFreeSpace) {
    ULARGE_INTEGER avail{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"\\", &avail, &total, &free));
    EXPECT_GT(avail.QuadPart, 0u);
    tessaro::files::setStorageFull(true);
    EXPECT_TRUE(tessaro::files::storageFull());
    // The query itself still succeeds on full storage: free space drops to 0 while the total size
    // stays above 0.
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"\\", &avail, &total, &free));
    EXPECT_EQ(avail.QuadPart, 0u);
    EXPECT_EQ(free.QuadPart, 0u);
    EXPECT_GT(total.QuadPart, 0u);
    // TearDown does not turn this off, so the test does, and it checks that free space comes back.
    tessaro::files::setStorageFull(false);
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"\\", &avail, &total, &free));
    EXPECT_GT(avail.QuadPart, 0u);
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"\\..", &avail, &total, &free));
}

// Lists the inserted cards by name in the order the search returns them, or nothing if the search
// finds none. Attributes are appended to the caller's vector without clearing it, so it should
// come in empty if its indexes are to match the names.
std::vector<std::wstring> searchCards(std::vector<DWORD>* attributes = nullptr) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFlashCard(&data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // The data is already filled by the first find, so the body runs before asking for the next
    // card.
    do {
        names.push_back(data.cFileName);
        if (attributes) attributes->push_back(data.dwFileAttributes);
    } while (FindNextFlashCard(h, &data));
    FindClose(h);
    return names;
}

TEST_F(FilesTest, FlashCardsAreFoundInInsertionOrderAndKeepTheirFiles) {
    EXPECT_TRUE(searchCards().empty());
    std::string error;
    ASSERT_TRUE(tessaro::flashcard::insertCard(L"Storage Card", false, &error)) << error;
    ASSERT_TRUE(tessaro::flashcard::insertCard(L"Broken Card", true, &error)) << error;
    // A name already inserted is refused, so a card cannot be listed twice.
    EXPECT_FALSE(tessaro::flashcard::insertCard(L"Storage Card", false, &error));
    // Names the card list could not keep as one card.
    for (const wchar_t* name : {L"..", L"a\\b", L"a/b", L"a:b", L"a\nb", L"a\tbroken", L"#card", L""})
        EXPECT_FALSE(tessaro::flashcard::insertCard(name, false, &error)) << tessaro::text::toUtf8(name);

    std::vector<DWORD> attributes;
    // Insertion order, not alphabetical order, which would put "Broken Card" first.
    EXPECT_EQ(searchCards(&attributes), (std::vector<std::wstring>{L"Storage Card", L"Broken Card"}));
    EXPECT_EQ(GetFileAttributesW(L"\\Storage Card"), FILE_ATTRIBUTE_DIRECTORY);
    // A card the phone cannot read is mounted as a plain file.
    EXPECT_EQ(GetFileAttributesW(L"\\Broken Card") & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // This folder marks the card's contents: it must be out of reach while the card is removed and
    // back once a card of the same name is inserted.
    ASSERT_TRUE(CreateDirectoryW(L"\\Storage Card\\FM Radio", nullptr));
    ASSERT_TRUE(tessaro::flashcard::removeCard(L"Storage Card", &error)) << error;
    EXPECT_EQ(GetFileAttributesW(L"\\Storage Card"), INVALID_FILE_ATTRIBUTES);
    // Removing one card leaves the other mounted.
    EXPECT_EQ(searchCards(), (std::vector<std::wstring>{L"Broken Card"}));
    EXPECT_FALSE(tessaro::flashcard::removeCard(L"Storage Card", &error));
    ASSERT_TRUE(tessaro::flashcard::insertCard(L"Storage Card", false, &error)) << error;
    EXPECT_EQ(GetFileAttributesW(L"\\Storage Card\\FM Radio"), FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
