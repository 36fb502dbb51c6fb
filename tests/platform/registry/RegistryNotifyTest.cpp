/*
 * Checks when registry notifications call back, with which data, on which thread, and what closing
 * one guarantees. Most tests register a callback through watch with a fresh tag, write values, and
 * read what the shared Inbox recorded under that tag. Delivery happens later on a notification
 * thread, so a test that expects calls waits for a number of them, while one that expects silence
 * first flushes a Sentinel. Tests of blocking and self-closing use callbacks of their own, which
 * talk to the test through global atomics that are set before registering.
 */
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/Inbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace tessaro::registry::testing;

namespace {

const wchar_t* const kKey = L"System\\Tests\\Notify";

std::optional<DWORD> numberOf(const Seen& s) { return s.number; }

// Writes to a value of its own and waits for its callback. Callbacks run in commit order
// on the one notification thread, so once the sentinel's has arrived, any callback an
// earlier write would have caused has arrived too.
class Sentinel {
public:
    // The tag is part of the value name, so sentinels with different tags do not hear each other.
    // tag_ is declared before name_ and is therefore ready when the name is built from it.
    Sentinel() : tag_(nextTag()), name_(L"Sentinel" + std::to_wstring(tag_)) {
        handle_ = watch(HKEY_LOCAL_MACHINE, kKey, name_.c_str(), 0xFFFFFFFFu, tag_);
    }
    ~Sentinel() { RegistryCloseNotification(handle_); }
    // Writes 1, 2, 3 and so on, because writing the same number again would notify nobody. The
    // Inbox keeps earlier calls, so the second flush waits for two entries in total, not for one
    // more. A failed ASSERT leaves this function only; the calling test goes on.
    void flush() {
        ++count_;
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, name_.c_str(), count_), S_OK);
        ASSERT_EQ(Inbox::instance().waitFor(tag_, count_).size(), count_);
    }

private:
    DWORD tag_;
    std::wstring name_;
    HREGNOTIFY handle_;
    DWORD count_ = 0;
};

TEST(RegistryNotify, ADwordNotifiesWhenABitUnderTheMaskChanges) {
    // The call-status registration: only 0x10000, 0x20000 and 0x20000000 matter.
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"Status", 0x20030000u, tag);
    ASSERT_NE(h, nullptr);
    struct Step {
        DWORD write;
        bool notifies;
    };
    // A step notifies when the value under the mask differs from what it was before. From
    // 0x00010001 to 0x00010000 both give 0x00010000, so nothing is sent. From 0 to 0x80000000 both
    // give 0. The first write notifies because it creates the value, although its masked part is
    // 0.
    const Step steps[] = {
        {0x00000000, true},   // created
        {0x00000001, false},  // outside the mask
        {0x00010001, true},   // incoming call
        {0x00010000, false},  // masked bits unchanged
        {0x00010000, false},  // same value again
        {0x20000000, true},   // call in progress
        {0x00000000, true},   // call ended
        {0x80000000, false},
    };
    std::vector<DWORD> expected;
    for (const auto& step : steps) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Status", step.write), S_OK);
        if (step.notifies) expected.push_back(step.write);
    }
    // Four of the eight writes must stay silent, and silence can be judged only once everything
    // before the sentinel has been delivered.
    Sentinel sentinel;
    sentinel.flush();
    std::vector<DWORD> got;
    for (const auto& s : Inbox::instance().of(tag)) {
        ASSERT_EQ(s.cbData, sizeof(DWORD));
        ASSERT_EQ(s.handle, h);
        // The callback gets the full value, so 0x00010001 arrives with the low bit that the mask
        // leaves out.
        got.push_back(*numberOf(s));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(RegistryCloseNotification(h), S_OK);
}

TEST(RegistryNotify, CreatingAndDeletingAValueNotifyWhateverTheMask) {
    const DWORD tag = nextTag();
    // The mask covers the low 16 bits. 0x10000 has none of them set, so a plain comparison under
    // the mask would find no difference from nothing.
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"Battery", 0xFFFFu, tag);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Battery", 0x10000), S_OK);  // created, masked part 0
    ASSERT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Battery"), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Battery", 50), S_OK);
    const auto seen = Inbox::instance().waitFor(tag, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].number, 0x10000u);
    // A deletion comes as size 0 without data, which sets it apart from a value that is present
    // and zero.
    EXPECT_EQ(seen[1].cbData, 0u);
    EXPECT_FALSE(seen[1].hasData);
    EXPECT_EQ(seen[2].number, 50u);
    RegistryCloseNotification(h);
}

TEST(RegistryNotify, AStringWithMaskZeroNotifiesOnEveryChangeOfItsText) {
    const DWORD tag = nextTag();
    // The leading backslash here and the lower-case name in the writes below still refer to one
    // and the same value.
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, L"\\System\\Tests\\RDS", L"PSName", 0, tag, &Inbox::recordText);
    ASSERT_NE(h, nullptr);
    for (const wchar_t* name : {L"RADIO 1", L"RADIO 1", L"radio 1", L""})
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\Tests\\RDS", L"psname", name), S_OK);
    ASSERT_EQ(RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\Tests\\RDS", L"PSName"), S_OK);
    Sentinel sentinel;
    sentinel.flush();
    const auto seen = Inbox::instance().of(tag);
    // Five operations give four calls: the repeated "RADIO 1" is no change, but a difference in
    // case alone is one.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, L"RADIO 1");
    // Seven characters and the terminator make eight.
    EXPECT_EQ(seen[0].cbData, 8 * sizeof(wchar_t));  // with its terminator
    EXPECT_EQ(seen[1].text, L"radio 1");
    EXPECT_EQ(seen[2].text, L"");
    // An empty string still has its terminator, so its size is one character and cannot be
    // confused with the 0 of a deletion.
    EXPECT_EQ(seen[2].cbData, sizeof(wchar_t));
    EXPECT_EQ(seen[3].cbData, 0u);  // deleted
    RegistryCloseNotification(h);
}

TEST(RegistryNotify, EveryWriteIsDeliveredInOrderOnOneThread) {
    const DWORD tagA = nextTag(), tagB = nextTag();
    // The two watches share key and value name and differ in the root, so a mix-up of the roots
    // would put wrong numbers in both lists.
    HREGNOTIFY a = watch(HKEY_LOCAL_MACHINE, kKey, L"Burst", 0xFFFFFFFFu, tagA);
    HREGNOTIFY b = watch(HKEY_CURRENT_USER, kKey, L"Burst", 0xFFFFFFFFu, tagB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Quick writes are not folded into their last value: a power-key press (1 then 0)
    // must not vanish.
    std::thread writer([] {
        for (DWORD i = 1; i <= 200; ++i) {
            RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Burst", i);
            // This gives 1, 0, 1, 0 and so on. Every write differs from the one before, so all 200
            // must notify.
            RegistrySetDWORD(HKEY_CURRENT_USER, kKey, L"Burst", i % 2);
        }
    });
    // The join ends the writing, not the delivery: callbacks may still be on their way, which is
    // why waitFor comes next.
    writer.join();
    const auto seenA = Inbox::instance().waitFor(tagA, 200);
    const auto seenB = Inbox::instance().waitFor(tagB, 200);
    ASSERT_EQ(seenA.size(), 200u);
    ASSERT_EQ(seenB.size(), 200u);
    for (DWORD i = 0; i < 200; ++i) {
        // Entry 0 holds the write of 1 and entry 199 the write of 200, so a lost, doubled or
        // swapped call shows at its index.
        ASSERT_EQ(seenA[i].number, i + 1);
        ASSERT_EQ(seenB[i].number, (i + 1) % 2);
    }
    const std::thread::id notificationThread = seenA[0].thread;
    EXPECT_NE(notificationThread, std::this_thread::get_id());
    for (const auto* list : {&seenA, &seenB})
        for (const auto& s : *list) ASSERT_EQ(s.thread, notificationThread);
    RegistryCloseNotification(a);
    RegistryCloseNotification(b);
}

TEST(RegistryNotify, ClosingStopsCallbacks) {
    const DWORD tag = nextTag();
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"Closed", 0xFFFFFFFFu, tag);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Closed", 1), S_OK);
    // The first callback must have arrived before the close, or the close could stop that one too
    // and the count below would be wrong.
    ASSERT_EQ(Inbox::instance().waitFor(tag, 1).size(), 1u);
    ASSERT_EQ(RegistryCloseNotification(h), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Closed", 2), S_OK);
    Sentinel sentinel;
    sentinel.flush();
    EXPECT_EQ(Inbox::instance().of(tag).size(), 1u);
    // The handle is gone from the kernel's table.
    EXPECT_EQ(RegistryCloseNotification(h), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(h));

    // CloseHandle on a notification handle stops it as well.
    const DWORD tag2 = nextTag();
    HREGNOTIFY h2 = watch(HKEY_LOCAL_MACHINE, kKey, L"Closed", 0xFFFFFFFFu, tag2);
    ASSERT_TRUE(CloseHandle(h2));
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Closed", 3), S_OK);
    // The sentinel from above is used again. This is its second flush, so it writes 2 and waits
    // for two entries.
    sentinel.flush();
    EXPECT_TRUE(Inbox::instance().of(tag2).empty());
}

std::atomic<int> g_selfClosingCalls{0};
// Runs on the notification thread and closes the notification it is being called for. Since a
// close from another thread waits for a running callback, a close from inside must not wait, or it
// would wait for itself.
void closeMyself(HREGNOTIFY h, DWORD, const BYTE*, const UINT) {
    ++g_selfClosingCalls;
    EXPECT_EQ(RegistryCloseNotification(h), S_OK);
}

TEST(RegistryNotify, ACallbackCanCloseItsOwnNotification) {
    g_selfClosingCalls = 0;
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"SelfClose", 0xFFFFFFFFu, 0, &closeMyself);
    ASSERT_NE(h, nullptr);
    // The first write leads to the one call. The other four may be made before or after the
    // callback has closed the handle, and in either case must not lead to another.
    for (DWORD i = 1; i <= 5; ++i) ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"SelfClose", i), S_OK);
    Sentinel sentinel;
    sentinel.flush();
    EXPECT_EQ(g_selfClosingCalls.load(), 1);
}

std::atomic<bool> g_inCallback{false}, g_release{false}, g_callbackDone{false};
// Keeps the notification thread inside a callback until the test sets g_release. g_callbackDone is
// set as the last step, so seeing it true means that the callback's work was over.
void blockUntilReleased(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    g_inCallback = true;
    while (!g_release) std::this_thread::yield();
    g_callbackDone = true;
}

TEST(RegistryNotify, CloseFromAnotherThreadWaitsForTheRunningCallback) {
    g_inCallback = false;
    g_release = false;
    g_callbackDone = false;
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"Blocking", 0xFFFFFFFFu, 0, &blockUntilReleased);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Blocking", 1), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_inCallback && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(g_inCallback.load());

    std::atomic<bool> closed{false};
    bool callbackFinishedFirst = false;
    // The flag is read straight after the close returns, so it is true only if the close waited.
    // The plain bool may be read by the test because the join comes first.
    std::thread closer([&] {
        RegistryCloseNotification(h);
        callbackFinishedFirst = g_callbackDone.load();
        closed = true;
    });
    // Give a close that does not wait every chance to return early.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(closed.load());
    // The release must come before the join: the closer waits for the callback, and the callback
    // waits for this flag.
    g_release = true;
    closer.join();
    EXPECT_TRUE(callbackFinishedFirst);
}

std::atomic<bool> g_holdFirst{false};
std::atomic<DWORD> g_lastHeld{0};
std::atomic<int> g_heldCalls{0};
// Only the first call is held, so the later one can get through once the flag is cleared. The
// bytes are copied with memcpy because a BYTE pointer promises no alignment for a DWORD. A
// deletion leaves the last value as it was.
void holdOnFirstCall(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    if (++g_heldCalls == 1)
        while (g_holdFirst) std::this_thread::yield();
    if (data && size == sizeof(DWORD)) {
        DWORD value;
        std::memcpy(&value, data, sizeof value);
        g_lastHeld = value;
    }
}

TEST(RegistryNotify, ACallbackFarBehindCatchesUpWithTheCurrentValue) {
    // While a callback is held up, more writes happen than the change history keeps: the
    // notification thread then compares with the value as it is now.
    g_holdFirst = true;
    g_heldCalls = 0;
    HREGNOTIFY h = watch(HKEY_LOCAL_MACHINE, kKey, L"Behind", 0xFFFFFFFFu, 0, &holdOnFirstCall);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Behind", 1), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_heldCalls == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The thread is now known to be stuck in the callback for the value 1, so the writes that
    // follow pile up behind it.
    ASSERT_EQ(g_heldCalls.load(), 1);
    // These 4199 writes go to a value nobody here watches. They fill the history without being
    // changes of "Behind".
    for (DWORD i = 2; i <= 4200; ++i) ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"OtherBehind", i), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Behind", 4201), S_OK);
    g_holdFirst = false;
    Sentinel sentinel;
    sentinel.flush();
    EXPECT_EQ(g_lastHeld.load(), 4201u);
    // One call for 1 and one for 4201: catching up must neither miss the new value nor report it
    // twice.
    EXPECT_EQ(g_heldCalls.load(), 2);
    RegistryCloseNotification(h);
}

TEST(RegistryNotify, BadArgumentsAreRefused) {
    // A condition that compares for equality is refused with E_NOTIMPL, and the handle stays null.
    NOTIFICATIONCONDITION equal{REG_CT_EQUAL, 0xFFFFFFFFu, {}};
    HREGNOTIFY h = nullptr;
    EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, L"X", &Inbox::recordDword, 0, &equal, &h), E_NOTIMPL);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, L"X", nullptr, 0, nullptr, &h), E_INVALIDARG);
    EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, L"X", &Inbox::recordDword, 0, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(RegistryCloseNotification(nullptr), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    // A handle of another kind is not a notification.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The event is a valid, open handle, so it is refused for its kind alone and still has to be
    // closed afterwards.
    EXPECT_EQ(RegistryCloseNotification(event), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    CloseHandle(event);

    // Without a condition any change notifies.
    const DWORD tag = nextTag();
    ASSERT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, L"NoCondition", &Inbox::recordDword, tag, nullptr, &h),
              S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"NoCondition", 4), S_OK);
    EXPECT_EQ(Inbox::instance().waitFor(tag, 1).size(), 1u);
    RegistryCloseNotification(h);
}

}  // namespace
