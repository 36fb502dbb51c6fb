// registry_peer: another process of the phone for the registry tests.
//   registry_peer set KEY NAME NUMBER          write one HKLM DWORD
//   registry_peer write-many KEY NAME COUNT    write 1..COUNT, reading each back
//   registry_peer watch KEY NAME COUNT         print "ready", then each notified value,
//                                              exit 0 after COUNT (3 after 10 s)
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStatus.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Counted up by the callback and polled by main, which run on different threads.
std::atomic<unsigned long> g_seen{0};

// Prints one line for each notification: "deleted" for size 0, otherwise the number. Data of a
// size other than a DWORD's is printed as 0.
void printValue(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    DWORD value = 0;
    if (data && size == sizeof value) std::memcpy(&value, data, sizeof value);
    if (size == 0)
        std::printf("deleted\n");
    else
        std::printf("%lu\n", static_cast<unsigned long>(value));
    // Flushed at once so that a parent reading line by line sees the value now, not when the
    // process ends.
    std::fflush(stdout);
    // Counted after the line is out, because main may finish as soon as the count is reached.
    ++g_seen;
}

// Reports a failed call together with the store's own error text, and returns 1 so that callers
// can return it directly as the exit code.
int fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "registry_peer: %s failed hr = 0x%08x %s\n", what, static_cast<unsigned>(hr),
                 tessaro::registry::storeError().c_str());
    return 1;
}

}  // namespace

// Exit codes: 0 for success, 1 for a failed registry call or a wrong value read back, 2 for a bad
// command line, 3 for a watch that ran out of time.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: registry_peer set|write-many|watch KEY NAME NUMBER\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::wstring key = tessaro::text::toWide(argv[2]);
    const std::wstring name = tessaro::text::toWide(argv[3]);
    // Base 0 lets the prefix decide: 0x10000 is hex, 010 is octal 8, and text without a number
    // gives 0.
    const unsigned long number = std::strtoul(argv[4], nullptr, 0);

    if (command == "set") {
        const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), static_cast<DWORD>(number));
        return FAILED(hr) ? fail("RegistrySetDWORD", hr) : 0;
    }
    if (command == "write-many") {
        // Stops at the first failure. Reading back is a fair check only while no other process
        // writes the same value, so parallel writers need keys of their own.
        for (DWORD i = 1; i <= number; ++i) {
            if (HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), i); FAILED(hr))
                return fail("RegistrySetDWORD", hr);
            DWORD back = 0;
            if (HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), &back); FAILED(hr))
                return fail("RegistryGetDWORD", hr);
            if (back != i) {
                std::fprintf(stderr, "registry_peer: wrote %u, read back %u\n", i, back);
                return 1;
            }
        }
        return 0;
    }
    if (command == "watch") {
        NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, 0xFFFFFFFFu, {}};
        HREGNOTIFY handle = nullptr;
        const HRESULT hr =
            RegistryNotifyCallback(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), printValue, 0, &condition, &handle);
        if (FAILED(hr)) return fail("RegistryNotifyCallback", hr);
        // Printed only after registration has succeeded. A parent that waits for this line can
        // write without its change being missed.
        std::printf("ready\n");
        std::fflush(stdout);
        // The ten seconds are for all the values together, not for each.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (g_seen < number && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RegistryCloseNotification(handle);
        // More changes than asked for may have arrived by now, so the test is for at least that
        // number.
        return g_seen >= number ? 0 : 3;
    }
    std::fprintf(stderr, "registry_peer: unknown command %s\n", command.c_str());
    return 2;
}
