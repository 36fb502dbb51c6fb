// The console end to end: the real tessaro-phone program against a temporary device
// folder, checked through the registry as the radio would see it.
#include "tests/e2e/phone/ConsoleFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using PhoneConsoleTest = tessaro::test::ConsoleTest;

// SetUp has removed the device folder, so this first command has to create everything checked
// here: the registry values as well as the folders under fs.
TEST_F(PhoneConsoleTest, ANewPhoneIsSetUpOnFirstUse) {
    const auto r = run("state");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("EarjackStatus\" = 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Storage Card\""), std::string::npos) << r.out;
    EXPECT_EQ(dword(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery"), 100u);
    EXPECT_EQ(dword(HKEY_CURRENT_USER, L"ControlPanel\\VibeTonz", L"TouchVibeOn"), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "fs" / "Storage Card"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "fs" / "My Documents"));

    // Setting up again never overwrites what has changed since.
    ASSERT_EQ(run("battery 5").exitCode, 0);
    // Each run is a new process on the same folder, so this one meets a phone already set up. The
    // battery must stay at 5 and not go back to the 100 of a new phone.
    ASSERT_EQ(run("state").exitCode, 0);
    EXPECT_EQ(dword(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery"), 5u);
}

// The rows share one device folder and run from top to bottom, so their order carries meaning. A
// new phone starts with the headset in (1), so "headset out" comes first to show a real change
// before "headset in" restores it. "call end" follows the other call states and must bring both
// the status and the call count back to 0. The volume row expects the 16-bit level in both halves
// of the value: 0x8000 becomes 0x80008000.
TEST_F(PhoneConsoleTest, PhoneStateCommandsWriteTheirValues) {
    const wchar_t* phone = L"System\\State\\Phone";
    struct Case {
        const char* args;
        HKEY root;
        const wchar_t* key;
        const wchar_t* name;
        DWORD expected;
    } cases[] = {
        {"headset out", HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 0},
        {"headset in", HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 1},
        {"call incoming", HKEY_LOCAL_MACHINE, phone, L"Status", 0x10000},
        {"call incoming", HKEY_LOCAL_MACHINE, phone, L"Active Call Count", 1},
        {"call outgoing", HKEY_LOCAL_MACHINE, phone, L"Status", 0x20000},
        {"call active", HKEY_LOCAL_MACHINE, phone, L"Status", 0x20000000},
        {"call end", HKEY_LOCAL_MACHINE, phone, L"Status", 0},
        {"call end", HKEY_LOCAL_MACHINE, phone, L"Active Call Count", 0},
        {"battery 0", HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", 0},
        {"volume 0x8000", HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", 0x80008000},
        {"powerkey", HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Keypad", L"SleepToRadio", 1},
        {"tvout on", HKEY_LOCAL_MACHINE, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", 1},
        {"camera on", HKEY_CURRENT_USER, L"Software\\Velmora\\Camera", L"Run", 1},
        {"alarm on", HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Alarm", L"RadioOn", 1},
        {"alarm off", HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Alarm", L"RadioOn", 0},
    };
    // A command that writes two values has two rows and simply runs twice, so running it again
    // must give the same values.
    for (const auto& c : cases) {
        const auto r = run(c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.out;
        EXPECT_EQ(dword(c.root, c.key, c.name), c.expected) << c.args;
    }

    // Tested apart from the table because the name is a string value, while the table compares
    // DWORDs. The inner quotes keep the two words one shell argument.
    ASSERT_EQ(run("rds 'Radio Eins'").exitCode, 0);
    wchar_t name[260];
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name, 260), S_OK);
    EXPECT_EQ(std::wstring(name), L"Radio Eins");
}

// Exit code 2 means the input was refused, and 1 that a known command could not be carried out.
// Several entries sit just past a limit: 101 for the battery, 65536 for a 16-bit volume. ' 5' and
// '+5' are forms that the standard number parsers accept, so the console has to be stricter than
// they are.
TEST_F(PhoneConsoleTest, BadInputIsRefusedClearly) {
    const char* bad[] = {
        "battery", "battery 101", "battery -1", "battery 12abc", "volume 65536", "headset sideways",
        "call ringing", "tvout maybe", "storage empty", "card insert", "card insert 'a/b'",
        "card remove 'Not There'", "card insert X --shiny", "no-such-command", "rds",
        "screenshot ''", "wait-window ''", "wait-window '' --gone", "wakedesk --count 0", "key banana",
        "tap ' 5' 5", "tap +5 5",
    };
    for (const char* args : bad) {
        const auto r = run(args);
        // run() gives -1 for a console that a signal ended, so a crash cannot pass for a refusal.
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("tessaro-phone"), std::string::npos) << args << ": " << r.out;
    }
    // Key names ignore case as roots and ioctl names do: these are known keys, refused
    // only because no program with a screen runs.
    for (const char* args : {"key RETURN", "key Left", "key SOFTLEFT"}) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 1) << args << ": " << r.out;
        EXPECT_NE(r.out.find("no program with a screen"), std::string::npos) << args << ": " << r.out;
    }
    const auto help = run("call --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Active Call Count"), std::string::npos) << help.out;
}

// tessaro-phone starts lean and hands the commands it does not have to tessaro-phone-all:
// every command of the overview is reachable through it, and the overview is whole.
TEST_F(PhoneConsoleTest, EveryCommandOfTheOverviewAnswersThroughTessaroPhone) {
    const auto overview = run("--help");
    ASSERT_EQ(overview.exitCode, 0) << overview.out;
    std::vector<std::string> names;
    // Keeps the overview from its "commands:" heading on, and the getline below drops the heading
    // itself. Without the heading, substr throws and the test fails.
    std::istringstream lines(overview.out.substr(overview.out.find("commands:\n")));
    std::string line;
    std::getline(lines, line);
    // A command line starts with two spaces and its name runs to the next space. For "  tap X Y"
    // that space is at index 5, so 5 - 2 = 3 characters are taken from index 2: "tap". A line with
    // no further space gives the rest of the line.
    while (std::getline(lines, line))
        if (line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Guards the loop below: if the overview's layout changed and no names were found, that loop
    // would check nothing and still pass.
    for (const char* expected : {"ioctl", "tuner", "send", "reg", "tap", "state", "screenshot"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " in " << overview.out;
    for (const auto& name : names) {
        const auto r = run(name + " --help");
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out;
        // rfind with position 0 looks only at the start, so the usage text must come first in the
        // output, before any warning.
        EXPECT_EQ(r.out.rfind("usage: tessaro-phone " + name, 0), 0u) << name << ": " << r.out;
    }
}

TEST_F(PhoneConsoleTest, CardsStorageAndLog) {
    ASSERT_EQ(run("state").exitCode, 0);
    auto r = run("card insert 'Second Card' --broken");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    r = run("state");
    EXPECT_NE(r.out.find("\"Second Card\" (broken)"), std::string::npos) << r.out;
    // Removing a card takes its folder out of the device's file system too, not just its entry in
    // the list.
    ASSERT_EQ(run("card remove 'Storage Card'").exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fs" / "Storage Card"));

    ASSERT_EQ(run("storage full").exitCode, 0);
    EXPECT_NE(run("state").out.find("storage: full"), std::string::npos);
    ASSERT_EQ(run("storage normal").exitCode, 0);
    EXPECT_NE(run("state").out.find("storage: normal"), std::string::npos);

    // The log and the trace as kept: the lines moved aside at their size come first; a
    // clear empties both files.
    auto write = [&](const char* name, const char* text) {
        // Mode "w" replaces what the earlier commands of this test left in the file, so the exact
        // comparisons below see only these lines.
        std::FILE* f = std::fopen((dir_ / name).c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
    };
    for (auto [command, file] : {std::pair{"log", "debug.log"}, std::pair{"trace", "FMR1.trace"}}) {
        write((std::string(file) + ".1").c_str(), "older line\n");
        write(file, "newer line\n");
        // Compared whole, with stderr included, so an extra message or the wrong order of the two
        // files fails it.
        EXPECT_EQ(run(command).out, "older line\nnewer line\n") << command;
        ASSERT_EQ(run(std::string(command) + " --clear").exitCode, 0) << command;
        EXPECT_EQ(std::filesystem::file_size(dir_ / file), 0u) << command;
        // If the moved-aside file stayed, its older line would come back at the next reading
        // although the main file is empty.
        EXPECT_FALSE(std::filesystem::exists(dir_ / (std::string(file) + ".1"))) << command;
        EXPECT_EQ(run(command).out, "") << command;
    }
}

TEST_F(PhoneConsoleTest, CardNamesThatWouldCorruptTheListAreRefused) {
    ASSERT_EQ(run("state").exitCode, 0);
    // printf makes the bytes; the shell passes each name as one argument.
    for (const char* name : {"two\\nlines", "tab\\there", "bell\\a", "cr\\rhere", "#hidden"}) {
        // printf gets the backslash sequence and turns it into the control character. The shell
        // strips newlines at the end of $(...), so the newline case needs text after it to reach
        // the console.
        const auto r = run(std::string("card insert \"$(printf '") + name + "')\"");
        EXPECT_EQ(r.exitCode, 2) << name << ": " << r.out;
        EXPECT_NE(r.out.find("card name"), std::string::npos) << r.out;
        EXPECT_EQ(run(std::string("card insert \"$(printf '") + name + "')\" --broken").exitCode, 2) << name;
    }
    const auto state = run("state");
    // The newline straight after the closing quote proves that no second card follows on that
    // line.
    EXPECT_NE(state.out.find("cards: \"Storage Card\"\n"), std::string::npos) << "only the new phone's card: " << state.out;
    // "two" is the folder that a name cut at its newline would have left behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fs" / "two"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fs" / "#hidden"));
}

}  // namespace
