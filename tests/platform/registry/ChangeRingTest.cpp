// The ring of newest changes beside registry.db: what a reader gets back is the change as
// written or nothing (then the notifier asks the database), never another change, another
// database's, or one from before the reader was there.
#include "platform/registry/ChangeRing.h"

#include "platform/base/DeviceFolder.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/Inbox.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessaro::registry;
using namespace tessaro::registry::testing;

namespace {

namespace fs = std::filesystem;

class ChangeRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("change-ring-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path database() const { return folder_ / "registry.db"; }
    static ValuePath pathOf(const char* key, const char* name) {
        ValuePath path;
        path.root = kRootLocalMachine;
        path.key = path.keyFold = key;
        path.name = path.nameFold = name;
        return path;
    }
    fs::path folder_;
};

TEST_F(ChangeRingTest, AChangeComesBackAsWrittenOrNotAtAll) {
    auto writer = ChangeRing::open(database(), 1, 100);
    auto reader = ChangeRing::open(database(), 1, 100);
    ASSERT_TRUE(writer && reader);
    const std::wstring tooLong(600, L'x');  // past a slot: left out, the database is asked
    struct Case {
        std::optional<Value> value;
        bool kept;
    };
    const Case cases[] = {
        {Value::ofNumber(0xFFFFFFFFu), true},
        {Value::ofText(L"Caf\u00e9 87.5"), true},
        {Value::ofText(L""), true},
        {std::nullopt, true},
        {Value::ofText(tooLong), false},
    };
    std::int64_t seq = 0;
    for (const Case& c : cases) {
        ++seq;
        writer->publish(seq, pathOf("software\\tessaro", "station"), c.value);
        EXPECT_EQ(reader->newest(), seq) << "a change left out still moves the newest number on";
        std::vector<RingChange> got;
        ASSERT_EQ(reader->read(seq - 1, seq, got), c.kept) << seq;
        if (!c.kept) continue;
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].seq, seq);
        EXPECT_EQ(got[0].root, kRootLocalMachine);
        EXPECT_EQ(got[0].keyFold, "software\\tessaro");
        EXPECT_EQ(got[0].nameFold, "station");
        EXPECT_EQ(got[0].value.has_value(), c.value.has_value());
        if (c.value && got[0].value) {
            EXPECT_TRUE(*got[0].value == *c.value) << seq;
        }
    }
    std::vector<RingChange> got;
    EXPECT_TRUE(reader->read(0, 4, got));
    EXPECT_EQ(got.size(), 4u);
    EXPECT_FALSE(reader->read(0, 5, got)) << "a range with a change left out";
    EXPECT_FALSE(reader->read(5, 6, got)) << "a change not published yet";

    // A slot taken by a change a ring's length later: the older one is gone.
    writer->publish(1 + ChangeRing::kSlots, pathOf("k", "n"), Value::ofNumber(7));
    EXPECT_FALSE(reader->read(0, 1, got));
}

TEST_F(ChangeRingTest, AnotherDatabaseOrAnEarlierTimeIsNeverRead) {
    auto old = ChangeRing::open(database(), 1, 100);
    ASSERT_TRUE(old);
    old->publish(1, pathOf("k", "n"), Value::ofNumber(1));
    // The file replaced by another (another inode): its ring starts again, the old
    // database's writers no longer publish, and nothing of theirs is read.
    auto replaced = ChangeRing::open(database(), 1, 101);
    ASSERT_TRUE(replaced);
    std::vector<RingChange> got;
    EXPECT_EQ(replaced->newest(), 0);
    EXPECT_FALSE(replaced->read(0, 1, got));
    old->publish(2, pathOf("k", "n"), Value::ofNumber(2));
    EXPECT_EQ(replaced->newest(), 0);
    EXPECT_FALSE(replaced->read(1, 2, got));

    // A database that got the same file number back: what was published before a reader
    // opened its ring is not read by it.
    replaced->publish(3, pathOf("k", "n"), Value::ofNumber(3));
    auto later = ChangeRing::open(database(), 1, 101);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->read(2, 3, got));
    replaced->publish(4, pathOf("k", "n"), Value::ofNumber(4));
    ASSERT_TRUE(later->read(3, 4, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value->number, 4u);
}

// Through the registry: a string a slot cannot hold still reaches the callback whole,
// between changes that come from the ring.
TEST(RegistryChangeRing, ChangesTooLongForTheRingAreReadFromTheDatabase) {
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"System\\Tests\\Ring", L"Note", 0, tag, &Inbox::recordText);
    ASSERT_NE(h, nullptr);
    const std::wstring note(10000, L'n');
    for (const std::wstring& text : {std::wstring(L"short"), note, std::wstring(L"short again")})
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\Tests\\Ring", L"Note", text.c_str()), S_OK);
    const auto seen = Inbox::instance().waitFor(tag, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, L"short");
    EXPECT_EQ(seen[1].text, note);
    EXPECT_EQ(seen[2].text, L"short again");
    RegistryCloseNotification(h);
}

}  // namespace
