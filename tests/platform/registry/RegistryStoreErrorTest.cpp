/*
 * Checks how the registry behaves when its SQLite file is damaged or locked by someone else. The
 * fixture moves the process to an empty device folder for each test and captures debug output,
 * then puts back the folder and the busy timeout. The tests spoil the file or hold its write lock
 * through a Locker, call the ordinary registry functions, and compare results with the text of
 * storeError. They also check that the registry recovers without a restart once the obstacle is
 * gone.
 */
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryListing.h"
#include "platform/registry/RegistryStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;

// A device folder of its own, so that a damaged registry.db harms no other test.
class RegistryStoreError : public ::testing::Test {
protected:
    // The current folder is remembered before it is changed, since the new one is built below it.
    // The test's name makes the folder its own, and remove_all clears what an earlier run may have
    // left.
    void SetUp() override {
        previous_ = tessaro::device::folder();
        folder_ = previous_ / ("store-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        tessaro::device::setFolder(folder_);
        tessaro::kernel::setDebugCapture(true);
        tessaro::kernel::clearCapturedDebugOutput();
    }
    // Timeout, capture and folder are settings of the whole process, so they would carry over into
    // the tests that follow.
    void TearDown() override {
        tessaro::kernel::setDebugCapture(false);
        tessaro::registry::setBusyTimeoutMs(2000);
        tessaro::device::setFolder(previous_);
    }
    fs::path database() const { return folder_ / "registry.db"; }

    fs::path previous_, folder_;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(RegistryStoreError, ACorruptFileIsAnErrorNamingItNeverAnEmptyRegistry) {
    // The bytes do not begin with the header of an SQLite database, so this cannot be opened as
    // one.
    const std::string garbage(8192, '\x5a');
    std::ofstream(database(), std::ios::binary) << garbage;

    DWORD value = 0;
    wchar_t text[8];
    std::vector<tessaro::registry::ListedValue> all;
    HREGNOTIFY handle = nullptr;
    // Reading, writing, deleting, listing and registering must all fail alike. A read that
    // answered "no such value" would make the damage look like an empty registry.
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", &value), E_FAIL);
    EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, L"K", L"V", text, 8), E_FAIL);
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 1), E_FAIL);
    EXPECT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"K", L"V"), E_FAIL);
    EXPECT_EQ(tessaro::registry::listValues(all), E_FAIL);
    EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, L"K", L"V", [](HREGNOTIFY, DWORD, const BYTE*, const UINT) {},
                                     0, nullptr, &handle),
              E_FAIL);

    const std::string error = tessaro::registry::storeError();
    EXPECT_NE(error.find(database().string()), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    const std::wstring log = tessaro::kernel::capturedDebugOutput();
    EXPECT_NE(log.find(tessaro::text::toWide(database().string())), std::wstring::npos);
    // The first and the last place of the word are the same, so the six failing calls above have
    // not logged it six times.
    EXPECT_EQ(log.find(L"damaged"), log.rfind(L"damaged")) << "the same failure is logged once";
    // Compared byte for byte: not even the failed write may have replaced or repaired the file.
    EXPECT_EQ(readFile(database()), garbage) << "the damaged file must be left as it was";

    // Once the file is moved away the registry works again, empty.
    fs::rename(database(), folder_ / "registry.db.damaged");
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 1), S_OK);
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", &value), S_OK);
    // A call that succeeds clears the error left by the earlier failures.
    EXPECT_EQ(tessaro::registry::storeError(), "");
}

// Plays another program that holds the database's write lock, through an SQLite connection of its
// own.
class Locker {
public:
    explicit Locker(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock right away, where a plain BEGIN would wait for the
        // first write. The lock is therefore held once the constructor is done.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Closing the connection rolls back an open transaction, so the lock goes even if release was
    // not called.
    ~Locker() { sqlite3_close(db_); }
    void release() { EXPECT_EQ(sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(RegistryStoreError, ALockedFileFailsWritesClearlyAndKeepsReadsRight) {
    // Creates the database and a known value before the lock is taken, as no write gets through
    // afterwards.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 7), S_OK);
    // A short timeout makes the refused write below fail after about a tenth of a second.
    tessaro::registry::setBusyTimeoutMs(100);
    Locker locker(database());

    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 8), E_FAIL);
    const std::string error = tessaro::registry::storeError();
    EXPECT_NE(error.find(database().string()), std::string::npos) << error;
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // Reading goes on while another program holds the write lock, and is never a wrong value.
    DWORD value = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", &value), S_OK);
    // Still the last committed value, not the 8 that was just refused.
    EXPECT_EQ(value, 7u);

    locker.release();
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 8), S_OK);
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", &value), S_OK);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(tessaro::registry::storeError(), "");
}

TEST_F(RegistryStoreError, AWriteWaitsOutAShortLock) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 1), S_OK);
    auto locker = std::make_unique<Locker>(database());
    std::thread releaser([&] {
        // Long enough for the write below to meet the lock, and short beside the time a write is
        // willing to wait. The timeout is not lowered here as it is in the test above.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // another program's transaction
        locker->release();
    });
    // Runs while the other thread still sleeps, and must come back with success once the lock is
    // released.
    EXPECT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", 2), S_OK);
    // The thread uses locker by reference, so it has to end before locker goes out of scope.
    releaser.join();
    DWORD value = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"K", L"V", &value), S_OK);
    EXPECT_EQ(value, 2u);
}

}  // namespace
