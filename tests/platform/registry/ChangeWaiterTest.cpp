// What wakes a notification thread: a commit of any connection, once it is visible, and
// nothing else that is written to the device folder; the same whether it sleeps on the
// folder's events or on a slot of the wake tree, where a relay passes the writer's wake on.
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/ChangeWaiter.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WakeTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using tessaro::registry::ChangeWaiter;
using tessaro::registry::WakeTree;

namespace {

const wchar_t* const kKey = L"System\\Tests\\Waiter";

std::unique_ptr<WakeTree> openTree() { return WakeTree::open(tessaro::device::folder() / "registry.db"); }

TEST(ChangeWaiter, EachCommitWakesItAndPlainWritesOfTheFolderDoNot) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 1), S_OK);  // the files exist
    const auto folder = tessaro::device::folder();
    // A wait that ends at its timeout is the answer here: nothing came.
    struct Case {
        const char* what;
        void (*act)(const std::filesystem::path& folder);
        ChangeWaiter::Wake expected;
    };
    const Case cases[] = {
        {"a debug line", [](const auto&) { OutputDebugStringW(L"line of another program"); }, ChangeWaiter::Wake::Timeout},
        {"a changed value", [](const auto&) { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 2); }, ChangeWaiter::Wake::Committed},
        {"an unchanged value (nothing committed)", [](const auto&) { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 2); },
         ChangeWaiter::Wake::Timeout},
        {"a deleted value", [](const auto&) { RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Value"); }, ChangeWaiter::Wake::Committed},
        {"a registry file put in the folder", [](const auto& in) { std::ofstream(in / "registry.db-other") << "x"; }, ChangeWaiter::Wake::FileChanged},
        {"a poke", nullptr, ChangeWaiter::Wake::Poked},
    };
    for (const bool onSlot : {false, true}) {
        if (onSlot && !ChangeWaiter::canWaitOnWords()) continue;
        SCOPED_TRACE(onSlot ? "on a slot of the wake tree" : "on the folder's events");
        ChangeWaiter waiter;
        waiter.watchFolder(folder);
        std::unique_ptr<WakeTree> tree;
        int slot = WakeTree::kNoSlot;
        if (onSlot) {
            tree = openTree();
            ASSERT_TRUE(tree);
            slot = tree->claim(::getpid());
            ASSERT_GE(slot, 0);
            ASSERT_LT(slot, WakeTree::kWriterWakes) << "the writer wakes this one itself";
            waiter.watchSlot(tree.get(), slot);
            EXPECT_EQ(waiter.wait(5000), ChangeWaiter::Wake::Committed) << "a slot newly watched is looked at once";
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.act) c.act(folder);
            else waiter.poke();
            // On a slot a file event is read when the wait ends.
            const bool atTheEnd = c.expected == ChangeWaiter::Wake::Timeout ||
                                  (onSlot && c.expected == ChangeWaiter::Wake::FileChanged);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(waiter.wait(atTheEnd ? 200 : 30000), c.expected);
            if (!atTheEnd) {
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "woken, not timed out";
            }
            // One wake per cause (on a slot the commit's mark, read with the wake, is not another).
            EXPECT_EQ(waiter.wait(20), ChangeWaiter::Wake::Timeout);
        }
        std::filesystem::remove(folder / "registry.db-other");
        EXPECT_EQ(waiter.wait(200), ChangeWaiter::Wake::Timeout) << "a removal is not a change";
        waiter.watchSlot(nullptr, WakeTree::kNoSlot);
        if (tree) tree->release(slot, ::getpid());
    }
}

// Whether thread `tid` of this process is in the system call `number` now.
bool inSystemCall(pid_t tid, long number) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long current = -1;
    return static_cast<bool>(in >> current) && current == number;
}

// A wait on its own thread, known to be asleep in the kernel before the test goes on.
class Sleeper {
public:
    Sleeper(ChangeWaiter& waiter, int timeoutMs) {
        thread_ = std::thread([this, &waiter, timeoutMs] {
            tid_ = static_cast<pid_t>(::syscall(SYS_gettid));
            const auto start = std::chrono::steady_clock::now();
            wake_ = waiter.wait(timeoutMs);
            slept_ = std::chrono::steady_clock::now() - start;
            done_ = true;
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done_ && !(tid_ && inSystemCall(tid_, SYS_futex_waitv)) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Sleeper() { end(); }
    void end() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    ChangeWaiter::Wake wake() { return end(), wake_; }
    std::chrono::steady_clock::duration slept() { return end(), slept_; }

private:
    std::thread thread_;
    std::atomic<pid_t> tid_{0};
    std::atomic<bool> done_{false};
    ChangeWaiter::Wake wake_ = ChangeWaiter::Wake::Timeout;
    std::chrono::steady_clock::duration slept_{};
};

// A slot the writer does not wake itself is woken by its relay, already asleep on its own
// slot; a relay that does not pass a wake on (stopped while asleep) has its child woken by
// the writer from the next commit on. The child watches no folder: only the tree wakes it.
TEST(ChangeWaiter, ARelayWakesItsChildAndTheWriterCoversARelayThatDidNot) {
    if (!ChangeWaiter::canWaitOnWords()) GTEST_SKIP() << "no futex_waitv";
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Relayed", 1), S_OK);
    const auto tree = openTree();
    ASSERT_TRUE(tree);
    // Slots are claimed until one is the child of another claimed here.
    std::set<int> mine;
    int relay = WakeTree::kNoSlot, child = WakeTree::kNoSlot;
    while (child == WakeTree::kNoSlot) {
        const int slot = tree->claim(::getpid());
        ASSERT_NE(slot, WakeTree::kNoSlot);
        mine.insert(slot);
        if (mine.count(WakeTree::parentOf(slot))) relay = WakeTree::parentOf(slot), child = slot;
    }
    ASSERT_GE(child, WakeTree::kWriterWakes);
    ChangeWaiter relayWaiter, childWaiter;
    relayWaiter.watchSlot(tree.get(), relay);
    childWaiter.watchSlot(tree.get(), child);
    ASSERT_EQ(relayWaiter.wait(100), ChangeWaiter::Wake::Committed);  // newly watched
    ASSERT_EQ(childWaiter.wait(100), ChangeWaiter::Wake::Committed);

    {
        Sleeper relaySleeps(relayWaiter, 10000), childSleeps(childWaiter, 10000);
        ASSERT_FALSE(relaySleeps.done() || childSleeps.done()) << "a wait ended before anything was written";
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Relayed", 2), S_OK);
        EXPECT_EQ(relaySleeps.wake(), ChangeWaiter::Wake::Committed);
        EXPECT_EQ(childSleeps.wake(), ChangeWaiter::Wake::Committed);
        EXPECT_LT(childSleeps.slept(), std::chrono::seconds(8)) << "woken by its relay, not by the wait's end";
    }

    // The relay's thread looks asleep but is not there to pass the wake on.
    tree->idle(relay);
    {
        Sleeper childSleeps(childWaiter, 500);
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Relayed", 3), S_OK);
        EXPECT_EQ(childSleeps.wake(), ChangeWaiter::Wake::Timeout) << "only its relay wakes it for this commit";
    }
    {
        Sleeper childSleeps(childWaiter, 10000);
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Relayed", 4), S_OK);
        EXPECT_EQ(childSleeps.wake(), ChangeWaiter::Wake::Committed);
        EXPECT_LT(childSleeps.slept(), std::chrono::seconds(8)) << "woken by the writer, not by the wait's end";
    }
    relayWaiter.watchSlot(nullptr, WakeTree::kNoSlot);
    childWaiter.watchSlot(nullptr, WakeTree::kNoSlot);
    for (const int slot : mine) tree->release(slot, ::getpid());
}

}  // namespace
