// What wakes a notification thread: a commit of any connection, once it is visible, and
// nothing else that is written to the device folder.
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/ChangeWaiter.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

using tessaro::registry::ChangeWaiter;

namespace {

const wchar_t* const kKey = L"System\\Tests\\Waiter";

TEST(ChangeWaiter, EachCommitWakesItAndPlainWritesOfTheFolderDoNot) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 1), S_OK);  // the files exist
    ChangeWaiter waiter;
    waiter.watchFolder(tessaro::device::folder());
    // A wait that ends at its timeout is the answer here: nothing came.
    struct Case {
        const char* what;
        void (*act)();
        ChangeWaiter::Wake expected;
    };
    const Case cases[] = {
        {"a debug line", [] { OutputDebugStringW(L"line of another program"); }, ChangeWaiter::Wake::Timeout},
        {"a changed value", [] { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 2); }, ChangeWaiter::Wake::Committed},
        {"an unchanged value (nothing committed)", [] { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Value", 2); },
         ChangeWaiter::Wake::Timeout},
        {"a deleted value", [] { RegistryDeleteValue(HKEY_LOCAL_MACHINE, kKey, L"Value"); }, ChangeWaiter::Wake::Committed},
        {"a poke", nullptr, ChangeWaiter::Wake::Poked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.act) c.act();
        else waiter.poke();
        EXPECT_EQ(waiter.wait(c.expected == ChangeWaiter::Wake::Timeout ? 200 : 5000), c.expected);
        EXPECT_EQ(waiter.wait(20), ChangeWaiter::Wake::Timeout);  // one wake per cause
    }
}

}  // namespace
