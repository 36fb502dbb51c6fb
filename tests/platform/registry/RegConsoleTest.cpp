// The console's reg commands, run as a person runs them, against a device folder of their own.
#include "platform/base/DeviceFolder.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using tessaro::testing::PeerProcess;

namespace {

namespace fs = std::filesystem;

// What one finished run of the console left behind: its exit code and everything it wrote to the
// two output streams.
struct Result {
    int exit;
    std::string out;
    std::string err;
};

// Runs tessaro-phone once in the test's device folder and returns when it has ended. Nothing but
// that folder links one call to the next, so a value that a later call reads back must have been
// stored there. Standard output is put together again line by line with a newline after each, so a
// missing newline at the very end would not show.
Result phone(const std::vector<std::string>& args) {
    PeerProcess p("tessaro-phone", args, tessaro::device::folder());
    Result r{};
    while (auto line = p.readLine()) r.out += *line + "\n";
    // The exit code is asked for after standard output has run out, and the error text after the
    // process has ended, so both are final.
    r.exit = p.wait();
    r.err = p.errors();
    return r;
}

TEST(RegConsole, SetGetAndDeleteValuesOfBothTypes) {
    // The number goes in as hex and comes back in both forms: 0x10000 is 16 to the fourth power,
    // 65536.
    auto r = phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0x10000"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "HKLM\\System\\State\\Phone \"Status\" = 65536 (0x10000)\n");
    // Root, key and value name are found whatever their case, and a leading backslash in the key
    // is dropped. The answer shows the root in capitals but the key and name as they were typed,
    // not as they were stored.
    r = phone({"reg", "get", "hklm", "\\system\\state\\phone", "STATUS"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "HKLM\\system\\state\\phone \"STATUS\" = 65536 (0x10000)\n");

    r = phone({"reg", "set-string", "HKCU", "Software\\Test", "Name", "Radio Één"});
    EXPECT_EQ(r.exit, 0) << r.err;
    r = phone({"reg", "get", "HKCU", "Software\\Test", "Name"});
    EXPECT_EQ(r.out, "HKCU\\Software\\Test \"Name\" = \"Radio Één\"\n");
    // The same key and name under the other root is a different value. A value that is not there
    // gives exit code 1, apart from the 2 that stands for a malformed command line.
    r = phone({"reg", "get", "HKLM", "Software\\Test", "Name"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;

    r = phone({"reg", "delete", "HKCU", "Software\\Test", "Name"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "HKCU\\Software\\Test \"Name\" deleted\n");
    // The first delete removed the value, so a second one has nothing to delete and must say so
    // through its exit code.
    EXPECT_EQ(phone({"reg", "delete", "HKCU", "Software\\Test", "Name"}).exit, 1);
}

TEST(RegConsole, BadInputIsAClearMessageAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each row pairs a command line with a piece of the message it must cause. 4294967296 is 2 to
    // the 32nd, one more than a DWORD can hold, so it is refused and not cut down to 0.
    const Case cases[] = {
        {{"reg", "get", "HKXX", "K", "V"}, "unknown root 'HKXX'"},
        {{"reg", "set", "HKLM", "K", "V", "12x"}, "malformed number '12x'"},
        {{"reg", "set", "HKLM", "K", "V", "4294967296"}, "malformed number"},
        {{"reg", "set", "HKLM", "K", "V"}, "missing argument"},
        {{"reg", "get", "HKLM", "K"}, "missing argument"},
        {{"reg"}, "missing argument"},
        {{"reg", "rename", "HKLM", "K", "V"}, "unknown reg command 'rename'"},
        {{"reg", "watch", "HKLM", "K", "V", "--count", "0"}, "--count must be at least 1"},
        {{"reg", "watch", "HKLM", "K", "V", "--mask"}, "--mask needs a number"},
        {{"reg", "watch", "HKLM", "K", "V", "--often"}, "unknown option '--often'"},
        {{"reg", "set", "HKLM", std::string(10000, 'k'), "V", "1"}, "keys have at most 1024 characters"},
    };
    for (const auto& c : cases) {
        const Result r = phone(c.args);
        EXPECT_EQ(r.exit, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The last row is what gives this limit its meaning: a message repeating the key of 10000
        // characters would be far longer than 400.
        EXPECT_LT(r.err.size(), 400u) << "a huge argument is not echoed whole";
    }
}

TEST(RegConsole, NumbersTakeOnlyTheDocumentedForms) {
    // Decimal digits or 0x and hex digits; nothing that strtoul would bend into a number.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "P\\K", "v", "7"}).exit, 0);
    // With a 64-bit unsigned long, strtoul skips the space in the first text and wraps the negated
    // number round to 1. 18446744073709551617 is 2 to the 64th plus 1, and 0x100000000 is 2 to the
    // 32nd, so both are out of range. The last text is refused although its value would be just
    // 42: leading zeros do not make any length acceptable.
    for (const char* bad : {" -18446744073709551615", "-1", "+5", " 5", "5 ", "0x", "0x-1", "1e3", "0b101", "\t9",
                            "18446744073709551617", "0x100000000", "00000000000000000000042"}) {
        const Result r = phone({"reg", "set", "HKLM", "P\\K", "v", bad});
        EXPECT_EQ(r.exit, 2) << "'" << bad << "': " << r.out;
        EXPECT_NE(r.err.find("malformed number"), std::string::npos) << r.err;
    }
    // The space after the 7 is part of the search, so that a stored 70 or 75 would not pass for
    // the old value.
    EXPECT_NE(phone({"reg", "get", "HKLM", "P\\K", "v"}).out.find("= 7 "), std::string::npos) << "nothing was stored";
    struct Good {
        const char* text;
        const char* shown;
    };
    // The limits 0 and 4294967295 are accepted, 0X may be a capital, and hex digits may mix cases.
    // A leading zero does not mean octal: 010 is ten, not eight.
    for (const Good g : {Good{"4294967295", "= 4294967295 (0xffffffff)"}, Good{"0XfF", "= 255 (0xff)"},
                         Good{"010", "= 10 (0xa)"}, Good{"0", "= 0 (0x0)"}}) {
        const Result r = phone({"reg", "set", "HKLM", "P\\K", "v", g.text});
        EXPECT_EQ(r.exit, 0) << g.text << ": " << r.err;
        EXPECT_NE(r.out.find(g.shown), std::string::npos) << g.text << ": " << r.out;
    }
}

TEST(RegConsole, WatchPrintsEachNotifiedChangeAsItArrives) {
    // The value exists before the watch begins, so the write of 1 further down is a change of an
    // existing value. A creation would be notified whatever the mask.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0"}).exit, 0);
    PeerProcess watcher("tessaro-phone",
                        {"reg", "watch", "HKLM", "System\\State\\Phone", "Status", "--mask", "0x20030000", "--count", "2"},
                        tessaro::device::folder());
    // The header goes to standard error, so that standard output holds only the changes.
    ASSERT_EQ(watcher.readErrorLine(), "watching HKLM\\System\\State\\Phone \"Status\" (mask 0x20030000)");
    // Under the mask both the old 0 and the new 1 give 0, so this write must print nothing and
    // must not use up one of the two counted changes.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "1"}).exit, 0);  // outside the mask
    // Now 0x10001 & 0x20030000 is 0x10000 where it was 0 before. The line printed shows the whole
    // value, 65537, not the masked part.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0x10001"}).exit, 0);
    EXPECT_EQ(watcher.readLine(), "HKLM\\System\\State\\Phone \"Status\" = 65537 (0x10001)");
    // The deletion is the second counted change, and it ends the watcher by itself with exit code
    // 0.
    ASSERT_EQ(phone({"reg", "delete", "HKLM", "System\\State\\Phone", "Status"}).exit, 0);
    EXPECT_EQ(watcher.readLine(), "HKLM\\System\\State\\Phone \"Status\" deleted");
    EXPECT_EQ(watcher.wait(), 0);
    // A third line here would mean that the write outside the mask had been printed after all.
    EXPECT_EQ(watcher.readLine(100), std::nullopt);
}

TEST(RegConsole, ADamagedRegistryIsNamedNotTakenForEmpty) {
    // This goes into the ordinary device folder, whose registry is sound. The damaged file lies in
    // a folder below it, so the two do not touch.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "K", "V", "1"}).exit, 0);
    const fs::path device = tessaro::device::folder() / "damaged";
    fs::create_directories(device);
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the process starts.
    std::ofstream(device / "registry.db", std::ios::binary) << std::string(4096, '\x7f');
    PeerProcess p("tessaro-phone", {"reg", "get", "HKLM", "K", "V"}, device);
    // Exit code 1 is also the answer for a value that does not exist, so the message has to tell
    // the two apart by naming the file and the damage.
    EXPECT_EQ(p.wait(), 1);
    EXPECT_NE(p.errors().find((device / "registry.db").string()), std::string::npos) << p.errors();
    EXPECT_NE(p.errors().find("damaged"), std::string::npos) << p.errors();
}

TEST(RegConsole, HelpShowsTheCommands) {
    const Result r = phone({"reg", "--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_NE(r.out.find("reg watch ROOT KEY VALUE [--mask M] [--count N]"), std::string::npos) << r.out;
}

}  // namespace
