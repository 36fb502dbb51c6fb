#include "platform/base/DeviceFolder.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStatus.h"
#include "platform/registry/WakeTree.h"
#include "tests/platform/registry/Inbox.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <signal.h>
#include <unistd.h>

using namespace tessaro::registry::testing;

namespace {

namespace fs = std::filesystem;

fs::path device() { return tessaro::device::folder(); }

// The registry's own peer program, registry_peer.
class RegistryPeer : public tessaro::testing::PeerProcess {
public:
    RegistryPeer(const std::vector<std::string>& args, const fs::path& folder)
        : PeerProcess("registry_peer", args, folder) {}
};

TEST(RegistryProcesses, AWriteInOneProcessReachesTheCallbacksOfAnother) {
    // Another process writes, this one is told.
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Status", 0x20030000u, tag);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(RegistryPeer({"set", "SYSTEM\\State\\Phone", "status", "0x10000"}, device()).wait(), 0);
    auto seen = Inbox::instance().waitFor(tag, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, 0x10000u);
    RegistryCloseNotification(h);

    // This process writes, another is told of every write, in order, deletion included.
    RegistryPeer peer({"watch", "System\\State\\PeltMan", "Pelt_Battery", "4"}, device());
    ASSERT_EQ(peer.readLine(), "ready");
    for (DWORD level : {100u, 50u, 0u}) ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", level), S_OK);
    ASSERT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery"), S_OK);
    EXPECT_EQ(peer.readLine(), "100");
    EXPECT_EQ(peer.readLine(), "50");
    EXPECT_EQ(peer.readLine(), "0");
    EXPECT_EQ(peer.readLine(), "deleted");
    EXPECT_EQ(peer.wait(), 0);
}

TEST(RegistryProcesses, RegistryFilesRemovedUnderARunningProgramAreOpenedAgainWhereOthersLook) {
    // This process has its connection and its notification thread; then the files go
    // (the device folder emptied) and other programs start on a new registry.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Reset", L"Before", 1), S_OK);
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"System\\State\\Reset", L"After", 0xFFFFFFFFu, tag);
    ASSERT_NE(h, nullptr);
    for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) fs::remove(device() / name);

    // A write here reaches the program reading the new file, not a file nobody sees.
    RegistryPeer peer({"watch", "System\\State\\Reset", "After", "1"}, device());
    ASSERT_EQ(peer.readLine(), "ready");
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Reset", L"After", 7), S_OK);
    EXPECT_EQ(peer.readLine(), "7");
    EXPECT_EQ(peer.wait(), 0);
    DWORD before = 0;
    EXPECT_NE(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Reset", L"Before", &before), S_OK)
        << "read from the removed file";

    // A write by another program reaches this one's callbacks.
    ASSERT_EQ(RegistryPeer({"set", "System\\State\\Reset", "After", "9"}, device()).wait(), 0);
    bool seenNine = false;
    for (int i = 0; i < 3 && !seenNine; ++i) {
        for (const Seen& seen : Inbox::instance().waitFor(tag, 2)) seenNine = seenNine || seen.number == 9u;
    }
    EXPECT_TRUE(seenNine);
    RegistryCloseNotification(h);
}

TEST(RegistryProcesses, ConcurrentWritersOnABrandNewRegistryLoseNothing) {
    // Seven processes and this one open a registry that does not exist yet at the same
    // moment; the seven write and read back 150 values each. An eighth writes the value
    // this process watches, started once the watch is in place (started with the others,
    // a quick one could be done before the watch exists and leave nothing to hear).
    const fs::path previous = device();
    const fs::path fresh = previous / "concurrent";
    fs::remove_all(fresh);
    fs::create_directories(fresh);
    constexpr int kWriters = 8;
    constexpr int kWrites = 150;
    std::vector<std::unique_ptr<RegistryPeer>> writers;
    const auto startWriter = [&](int i) {
        writers.push_back(std::make_unique<RegistryPeer>(
            std::vector<std::string>{"write-many", "Concurrent\\Writer" + std::to_string(i), "Count",
                                     std::to_string(kWrites)},
            fresh));
    };
    for (int i = 1; i < kWriters; ++i) startWriter(i);

    tessaro::device::setFolder(fresh);
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"Concurrent\\Writer0", L"Count", 0xFFFFFFFFu, tag);
    ASSERT_NE(h, nullptr);
    startWriter(0);
    for (auto& writer : writers) EXPECT_EQ(writer->wait(), 0);

    for (int i = 0; i < kWriters; ++i) {
        DWORD value = 0;
        const std::wstring key = L"Concurrent\\Writer" + std::to_wstring(i);
        EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), L"Count", &value), S_OK);
        EXPECT_EQ(value, static_cast<DWORD>(kWrites)) << "writer " << i;
    }
    // Every value writer 0 wrote reached the callback, in order, ending with the last.
    const auto all = Inbox::instance().waitFor(tag, kWrites);
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_EQ(*all[i].number, *all[i - 1].number + 1);
    EXPECT_EQ(*all.front().number, 1u);
    EXPECT_EQ(*all.back().number, static_cast<DWORD>(kWrites));
    RegistryCloseNotification(h);
    tessaro::device::setFolder(previous);
}

// A device folder far deeper than SQLite's own limit on names (about 500 bytes): every
// call works, across processes, with writers of both at once, and the registry is the
// file in that folder.
TEST(RegistryProcesses, ADeviceFolderOfOverAThousandCharactersServesEveryCall) {
    const fs::path previous = device();
    fs::path deep = previous / "deep";
    while (deep.native().size() < 1100) deep /= std::string(60, 'd');
    fs::remove_all(previous / "deep");
    fs::create_directories(deep);
    tessaro::device::setFolder(deep);

    const wchar_t* const key = L"System\\State\\Deep";
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, L"Number", 42), S_OK) << tessaro::registry::storeError();
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, key, L"Text", L"tief"), S_OK);
    DWORD number = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, L"Number", &number), S_OK);
    EXPECT_EQ(number, 42u);
    wchar_t text[16] = {};
    ASSERT_EQ(RegistryGetString(HKEY_CURRENT_USER, key, L"Text", text, 16), S_OK);
    EXPECT_STREQ(text, L"tief");
    ASSERT_EQ(RegistryDeleteValue(HKEY_CURRENT_USER, key, L"Text"), S_OK);
    EXPECT_NE(RegistryGetString(HKEY_CURRENT_USER, key, L"Text", text, 16), S_OK);
    EXPECT_TRUE(fs::is_regular_file(deep / "registry.db"));

    // Another process writes while this one writes and watches; then it watches this one.
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, key, L"Peer", 0xFFFFFFFFu, tag);
    ASSERT_NE(h, nullptr);
    RegistryPeer writer({"write-many", "System\\State\\Deep", "Peer", "200"}, deep);
    for (DWORD i = 1; i <= 200; ++i) ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, L"Own", i), S_OK);
    EXPECT_EQ(writer.wait(), 0) << writer.errors();
    const auto seen = Inbox::instance().waitFor(tag, 200);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().number, 200u);
    RegistryCloseNotification(h);
    ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, L"Own", &number), S_OK);
    EXPECT_EQ(number, 200u);

    RegistryPeer watcher({"watch", "System\\State\\Deep", "Number", "1"}, deep);
    ASSERT_EQ(watcher.readLine(), "ready");
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, L"Number", 7), S_OK);
    EXPECT_EQ(watcher.readLine(), "7");
    EXPECT_EQ(watcher.wait(), 0);
    tessaro::device::setFolder(previous);
}

TEST(RegistryProcesses, TheLogStaysSmallUnderFourWritersAndAWatcher) {
    // Four processes write and read back as fast as they can while this one is notified of
    // one of them: the write-ahead log is emptied as it goes, not left to grow.
    const fs::path previous = device();
    const fs::path fresh = previous / "hammer";
    fs::remove_all(fresh);
    fs::create_directories(fresh);
    tessaro::device::setFolder(fresh);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"Hammer\\Writer0", L"Count", 0), S_OK);
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"Hammer\\Writer0", L"Count", 0xFFFFFFFFu, tag);
    ASSERT_NE(h, nullptr);

    constexpr int kWriters = 4;
    constexpr int kWrites = 5000;
    const fs::path wal = fresh / "registry.db-wal";
    std::atomic<bool> done{false};
    std::uintmax_t largest = 0;
    std::thread sampler([&] {
        while (!done) {
            std::error_code ec;
            const auto size = fs::file_size(wal, ec);
            if (!ec) largest = std::max(largest, size);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    {
        std::vector<std::unique_ptr<RegistryPeer>> writers;
        for (int i = 0; i < kWriters; ++i)
            writers.push_back(std::make_unique<RegistryPeer>(
                std::vector<std::string>{"write-many", "Hammer\\Writer" + std::to_string(i), "Count",
                                         std::to_string(kWrites)},
                fresh));
        for (auto& writer : writers) EXPECT_EQ(writer->wait(), 0) << writer->errors();
    }
    done = true;
    sampler.join();

    constexpr std::uintmax_t kMiB = 1024 * 1024;
    EXPECT_LE(largest, 16 * kMiB) << "while writing";
    std::error_code ec;
    EXPECT_LE(fs::file_size(wal, ec), 8 * kMiB) << "after the writers ended";
    // Nothing was lost on the way: the watcher heard the last write.
    const auto heardLast = [&] {
        const auto seen = Inbox::instance().of(tag);
        return !seen.empty() && seen.back().number == static_cast<DWORD>(kWrites);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!heardLast() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(heardLast());
    for (int i = 0; i < kWriters; ++i) {
        DWORD value = 0;
        const std::wstring key = L"Hammer\\Writer" + std::to_wstring(i);
        EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), L"Count", &value), S_OK);
        EXPECT_EQ(value, static_cast<DWORD>(kWrites)) << "writer " << i;
    }
    RegistryCloseNotification(h);
    tessaro::device::setFolder(previous);
}

// A watching program stopped while asleep on its slot of the wake tree passes no wake on:
// the watchers below it are told all the same (the commit's mark, seen by their fallback
// poll, then the writer waking them itself), and the stopped one once it runs again.
TEST(RegistryProcesses, AWriteReachesEveryWatcherWhileARelayIsStopped) {
    using tessaro::registry::WakeTree;
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Relay", L"Value", 0), S_OK);
    // Enough watchers that some hold slots below another watcher's, whatever slot this
    // process holds.
    constexpr int kPeers = WakeTree::kWriterWakes + WakeTree::kFanOut + 1;
    std::vector<std::unique_ptr<RegistryPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RegistryPeer>(std::vector<std::string>{"watch", "System\\State\\Relay", "Value", "2"}, device()));
        ASSERT_EQ(peers.back()->readLine(), "ready");
    }
    const auto tree = WakeTree::open(device() / "registry.db");
    ASSERT_TRUE(tree);
    auto isPeer = [&](pid_t pid) {
        return std::any_of(peers.begin(), peers.end(), [&](const auto& peer) { return peer->pid() == pid; });
    };
    // A slot is claimed by the watcher's thread once it runs.
    pid_t relay = -1;
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         relay < 0 && std::chrono::steady_clock::now() < giveUp;) {
        for (int slot = WakeTree::kWriterWakes; slot < WakeTree::kSlots && relay < 0; ++slot) {
            if (isPeer(tree->holder(slot)) && isPeer(tree->holder(WakeTree::parentOf(slot))))
                relay = tree->holder(WakeTree::parentOf(slot));
        }
        if (relay < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(relay, 0) << "no watcher holds a slot below another's";

    ASSERT_EQ(::kill(relay, SIGSTOP), 0);
    auto stopped = [relay] {
        std::ifstream in("/proc/" + std::to_string(relay) + "/stat");
        std::string pid, name, state;
        in >> pid >> name >> state;
        return state == "T";
    };
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !stopped() && std::chrono::steady_clock::now() < giveUp;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(stopped());
    for (const DWORD value : {1u, 2u}) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Relay", L"Value", value), S_OK);
        for (const auto& peer : peers) {
            if (peer->pid() == relay) continue;
            EXPECT_EQ(peer->readLine(5000), std::to_string(value)) << "watcher " << peer->pid();
        }
    }
    ASSERT_EQ(::kill(relay, SIGCONT), 0);
    for (const auto& peer : peers) {
        if (peer->pid() != relay) continue;
        EXPECT_EQ(peer->readLine(), "1");
        EXPECT_EQ(peer->readLine(), "2");
    }
    for (const auto& peer : peers) EXPECT_EQ(peer->wait(), 0);
}

}  // namespace
