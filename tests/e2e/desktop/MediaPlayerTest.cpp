// The radio on the session bus as org.mpris.MediaPlayer2.tessaro: what a media widget reads
// and every button it has, the signals it waits for, the name going with the radio however
// the radio ends, and the radio going on whatever happens to the bridge or the bus.
#include "MediaSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>

using namespace e2e;

namespace {

// The bus name, object path and interfaces are spelled out here as a client would use them, so a
// change on the radio's side shows up as a failing test.
const std::string kName = "org.mpris.MediaPlayer2.tessaro";
const std::string kPath = "/org/mpris/MediaPlayer2";
const std::string kPlayer = "org.mpris.MediaPlayer2.Player";
const std::string kRoot = "org.mpris.MediaPlayer2";
const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";

// Each test begins with two empty device folders and a known air with two stations. start()
// records every pid it gets in started_, and TearDown ends whatever is left there, so a test may
// stop at any assertion without cleaning up. Programs started in another way have to be added to
// started_ by the test itself.
class MediaPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& d : {deviceFolder(), otherDevice()}) {
            std::filesystem::remove_all(d);
            std::filesystem::create_directories(d);
        }
        ASSERT_EQ(phone({"state"}).code, 0);
        // Seeks take no time; 87.50 MHz, where a new phone starts, is between stations.
        std::ofstream(deviceFolder() + "/air.conf") << "seek-step-ms 0\n"
                                                        "station 97.00 60 tone:440 ONE\n"
                                                        "station 99.50 70 tone:660 TWO\n";
    }
    void TearDown() override {
        // kill fails for a pid the test has already reaped, which skips a wait that could not
        // succeed and would use up its full 5 seconds. A program that ended without being reaped
        // still accepts the signal and is collected here.
        for (pid_t p : started_)
            if (::kill(p, SIGKILL) == 0) waitExit(p, 5000);
    }

    // A sibling of the first folder, not a folder inside it, so clearing one leaves the other
    // alone.
    static std::string otherDevice() { return deviceFolder() + "-other"; }

    // Starts a program of the phone and waits for its window of class cls.
    pid_t start(const std::string& program, const std::string& cls, const EnvChanges& env = {},
                const std::string& device = deviceFolder()) {
        EnvChanges all = env;
        // Replaces a device inherited from the test's own environment. The entry holds a pointer
        // into device, which stays valid until the spawn is done.
        all.emplace_back("TESSARO_DEVICE", device.c_str());
        pid_t pid = startProgram(bin(program), {}, all, device + "/" + program + ".out");
        // Recorded before the window is waited for, so a program that never shows one is still
        // ended by TearDown.
        if (pid > 0) started_.push_back(pid);
        // An expectation and not an assertion, because gtest's fatal assertions need a function
        // that returns void. The pid is returned even when the window did not come.
        EXPECT_EQ(phone({"--device", device, "wait-window", cls, "--timeout", "8000"}).code, 0) << program;
        return pid;
    }
    pid_t startRadio(const EnvChanges& env = {}) { return start("tessaro", "FM Radio", env); }

    // Returns the printed reply and drops the exit code, so a failed call looks like a property
    // without the expected text and a polling caller simply asks again.
    std::string get(const std::string& name, const std::string& interface = kPlayer) const {
        return bus_.send({"--dest=" + kName, kPath, "org.freedesktop.DBus.Properties.Get", "string:" + interface,
                          "string:" + name})
            .out;
    }
    // All texts have to appear in one and the same reading; an old title in one reply and a new
    // frequency in the next do not add up to a match.
    bool waitFor(const std::string& property, const std::vector<std::string>& texts) const {
        return within(8000, [&] {
            std::string v = get(property);
            return std::all_of(texts.begin(), texts.end(), [&](auto& t) { return v.find(t) != std::string::npos; });
        });
    }
    e2e::Run call(const std::string& method, const std::string& interface = kPlayer) const {
        return bus_.send({"--dest=" + kName, kPath, interface + "." + method});
    }
    std::string reg(const std::string& value) const {
        e2e::Run r = phone({"reg", "get", "HKLM", kTessaroKey, value});
        std::size_t at = r.out.find("\" = ");
        // For a line ending in " = 9700 (0x25e4) the match is at the quote, the number begins 4
        // further on and ends before the next space, which gives 9700.
        return at == std::string::npos ? "missing" : r.out.substr(at + 4, r.out.find(' ', at + 4) - at - 4);
    }
    bool screenTitle(const std::string& title) const {
        // The line break is part of the search, so a longer title that merely begins with this one
        // does not match.
        return within(8000, [&] { return phone({"screen"}).out.find("title: " + title + "\n") != std::string::npos; });
    }
    // Reads the file that start() directed both output streams to; a file that cannot be opened
    // gives an empty string.
    std::string output(const std::string& program, const std::string& device = deviceFolder()) const {
        std::ifstream in(device + "/" + program + ".out");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    Bus bus_;
    std::vector<pid_t> started_;
};

TEST_F(MediaPlayer, AnswersWhatTheRadioPlaysAndEveryButtonDrivesIt) {
    pid_t radio = startRadio();
    ASSERT_TRUE(bus_.waitOwner(kName, true));
    EXPECT_NE(get("Identity", kRoot).find("FM Radio"), std::string::npos);
    EXPECT_TRUE(waitFor("PlaybackStatus", {"Playing"}));
    // No RDS name between stations: the frequency is the title.
    EXPECT_TRUE(waitFor("Metadata", {"xesam:title", "87.50 MHz", "/org/tessaro/station/8750"})) << get("Metadata");

    // From 87.50 the next station upward is 97.00, the lower of the two in the air file.
    ASSERT_EQ(call("Next").code, 0);
    EXPECT_TRUE(waitFor("Metadata", {"ONE", "97.00 MHz", "/org/tessaro/station/9700"})) << get("Metadata");
    EXPECT_EQ(reg("Frequency"), "9700");
    ASSERT_EQ(call("Previous").code, 0);  // down past the band's bottom, round to the top
    EXPECT_TRUE(waitFor("Metadata", {"TWO", "99.50 MHz"})) << get("Metadata");

    struct Step {
        const char* method;
        const char* status;
        const char* radioOn;
    };
    // The order matters, as each step starts from the state the one before left behind: the first
    // PlayPause follows Stop and has to play, the second follows that and has to stop.
    for (Step s : {Step{"Pause", "Stopped", "0"}, Step{"Play", "Playing", "1"}, Step{"Stop", "Stopped", "0"},
                   Step{"PlayPause", "Playing", "1"}, Step{"PlayPause", "Stopped", "0"}, Step{"Play", "Playing", "1"}}) {
        SCOPED_TRACE(s.method);
        ASSERT_EQ(call(s.method).code, 0);
        EXPECT_TRUE(waitFor("PlaybackStatus", {s.status}));
        // Read once without polling: when the new status is on the bus, the registry must already
        // agree with it.
        EXPECT_EQ(reg("RadioOn"), s.radioOn);
    }

    // The check tool in front of it, never a media player itself; Raise brings the radio back.
    pid_t diag = start("tessarodiag", "TessaroDiag");
    ASSERT_TRUE(screenTitle("TessaroDiag"));
    // The radio's bridge is a child process of the radio, so a program without children has none.
    EXPECT_TRUE(childrenOf(diag).empty());
    ASSERT_EQ(call("Raise", kRoot).code, 0);
    EXPECT_TRUE(screenTitle("FM Radio"));
    ASSERT_EQ(::kill(diag, SIGTERM), 0);
    waitExit(diag);

    ASSERT_EQ(call("Quit", kRoot).code, 0);
    // waitExit reports a death by signal as 128 or more, so 0 means the radio left by its normal
    // way out.
    EXPECT_EQ(waitExit(radio), 0);
    EXPECT_TRUE(bus_.waitOwner(kName, false));
    EXPECT_EQ(reg("RadioOn"), "0");
}

TEST_F(MediaPlayer, SignalsEveryChangeWhoeverMadeIt) {
    startRadio();
    ASSERT_TRUE(bus_.waitOwner(kName, true));
    // Has to be listening before the first change is made, since the bus does not repeat signals
    // for a late listener. The path in the rule keeps other objects' property changes out of the
    // output.
    Child monitor = spawn("/usr/bin/dbus-monitor",
                          {"--session", "type='signal',interface='org.freedesktop.DBus.Properties',path='" + kPath + "'"});
    ASSERT_GT(monitor.pid, 0);
    started_.push_back(monitor.pid);
    // The monitor says it has joined before it reports anything.
    ASSERT_NE(monitor.readUntil("NameLost", 8000).find("NameLost"), std::string::npos);

    struct Change {
        std::vector<std::string> console;
        std::string expect;
    };
    // Each entry is a real change from the state before it: off, on again, a new station name,
    // then a seek from 87.50 up to 97.00. Sending on to a radio that already plays would leave
    // nothing to signal.
    for (const Change& c : {Change{{"send", "off"}, "string \"Stopped\""}, Change{{"send", "on"}, "string \"Playing\""},
                            Change{{"rds", "RADIO 7"}, "string \"RADIO 7\""},
                            Change{{"send", "seekup"}, "string \"97.00 MHz\""}}) {
        SCOPED_TRACE(c.console[0] + " " + c.console[1]);
        ASSERT_EQ(phone(c.console).code, 0);
        std::string seen = monitor.readUntil(c.expect, 8000);
        EXPECT_NE(seen.find(c.expect), std::string::npos) << seen;
        EXPECT_NE(seen.find("member=PropertiesChanged"), std::string::npos) << seen;
    }
}

TEST_F(MediaPlayer, TheNameGoesWithTheRadioHoweverItEnds) {
    // A program can catch SIGINT and clean up, but not SIGKILL, so in the second round the name
    // and the bridge have to go without any help from the radio.
    for (int sig : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        pid_t radio = startRadio();
        ASSERT_TRUE(bus_.waitOwner(kName, true));
        // Asked while the name is still owned; once the radio is gone the bus can no longer tell
        // which process held it.
        pid_t bridge = bus_.ownerPid(kName);
        ASSERT_GT(bridge, 0);
        // Checked before the kill, because a process whose parent has ended is given a new one.
        EXPECT_EQ(parentOf(bridge), radio);
        ASSERT_EQ(::kill(radio, sig), 0);
        // Any ending counts here, whether an exit code or a signal; SIGKILL, for instance, comes
        // back as 137. Only -1, no ending seen in time, fails.
        EXPECT_NE(waitExit(radio), -1);
        EXPECT_TRUE(bus_.waitOwner(kName, false));
        EXPECT_TRUE(within(8000, [&] { return !alive(bridge); }));
    }
}

TEST_F(MediaPlayer, ABridgeThatCrashesLeavesTheRadioPlaying) {
    pid_t radio = startRadio();
    ASSERT_TRUE(bus_.waitOwner(kName, true));
    pid_t bridge = bus_.ownerPid(kName);
    ASSERT_GT(bridge, 0);
    // The signal goes to the bridge alone, so the radio sees nothing but the death of its child.
    ASSERT_EQ(::kill(bridge, SIGSEGV), 0);
    EXPECT_TRUE(bus_.waitOwner(kName, false));
    // Reaped by the radio: no zombie is left behind.
    EXPECT_TRUE(within(8000, [&] { return childrenOf(radio).empty(); }));
    EXPECT_EQ(reg("RadioOn"), "1");
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    // Polled, as the seek may finish after the console command has returned; 97.00 is the first
    // station above the starting 87.50.
    EXPECT_TRUE(within(8000, [&] { return reg("Frequency") == "9700"; }));
    ASSERT_EQ(phone({"send", "close"}).code, 0);
    EXPECT_EQ(waitExit(radio), 0);
}

TEST_F(MediaPlayer, WithoutASessionBusThereIsNothingAndNoWord) {
    // A null value removes the variable. Both have to go, because D-Bus clients can fall back to a
    // bus socket in the runtime directory when no address is set.
    pid_t radio = startRadio({{"DBUS_SESSION_BUS_ADDRESS", nullptr}, {"XDG_RUNTIME_DIR", nullptr}});
    ASSERT_GT(radio, 0);
    EXPECT_TRUE(childrenOf(radio).empty());
    EXPECT_FALSE(bus_.hasOwner(kName));
    ASSERT_EQ(phone({"send", "close"}).code, 0);
    EXPECT_EQ(waitExit(radio), 0);
    // Read after the radio has ended, so that messages written during its shutdown are included.
    std::string said = output("tessaro");
    // Lower case lets one spelling of each word match all; the unsigned char parameter matters
    // because tolower is undefined for negative values.
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"bus", "mpris", "glib", "gio"}) EXPECT_EQ(said.find(word), std::string::npos) << said;
}

TEST_F(MediaPlayer, TheBusGoingAwayLeavesTheRadioRunning) {
    // A bus of this test's own, to take away under the radio.
    Child daemon = spawn("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_GT(daemon.pid, 0);
    // Handed to TearDown as well, in case an assertion ends the test before the daemon is stopped
    // below.
    started_.push_back(daemon.pid);
    std::string address = daemon.readUntil("\n", 8000);
    // The daemon prints its address as a line; the line break must not become part of the address.
    address = address.substr(0, address.find('\n'));
    ASSERT_FALSE(address.empty());
    Bus own(address);

    pid_t radio = startRadio({{"DBUS_SESSION_BUS_ADDRESS", address.c_str()}});
    ASSERT_TRUE(own.waitOwner(kName, true));
    // The name is absent from the usual session bus, which shows that the radio joined the bus it
    // was given.
    EXPECT_FALSE(bus_.hasOwner(kName));
    pid_t bridge = own.ownerPid(kName);
    ASSERT_GT(bridge, 0);
    ASSERT_EQ(::kill(daemon.pid, SIGTERM), 0);
    waitExit(daemon.pid);
    EXPECT_TRUE(within(8000, [&] { return !alive(bridge); }));
    // With the bus gone, the console is the way left to show that the radio still obeys.
    ASSERT_EQ(phone({"send", "off"}).code, 0);
    EXPECT_EQ(reg("RadioOn"), "0");
    ASSERT_EQ(phone({"send", "close"}).code, 0);
    EXPECT_EQ(waitExit(radio), 0);
}

TEST_F(MediaPlayer, OneRadioIsThePlayerOfTheSession) {
    pid_t first = startRadio();
    ASSERT_TRUE(bus_.waitOwner(kName, true));
    pid_t bridge = bus_.ownerPid(kName);
    ASSERT_EQ(parentOf(bridge), first);

    // A second copy on the same phone ends by itself, the first one's name untouched.
    pid_t copy = startProgram(bin("tessaro"), {}, {}, deviceFolder() + "/copy.out");
    started_.push_back(copy);
    EXPECT_EQ(waitExit(copy), 0);
    // A radio of another phone runs, without the name.
    std::string other = otherDevice();
    pid_t second = start("tessaro", "FM Radio", {}, other);
    // Polled rather than checked once, so a child that lives only briefly is allowed; in the end
    // the second radio has to be without one.
    EXPECT_TRUE(within(8000, [&] { return childrenOf(second).empty(); }));
    // Comparing the pid shows that the same bridge held on to the name, which a mere check for an
    // owner would not.
    EXPECT_EQ(bus_.ownerPid(kName), bridge);
    ASSERT_EQ(phone({"--device", other, "send", "off"}).code, 0);

    ASSERT_EQ(call("Stop").code, 0);
    EXPECT_TRUE(waitFor("PlaybackStatus", {"Stopped"}));
    ASSERT_EQ(call("Quit", kRoot).code, 0);
    EXPECT_EQ(waitExit(first), 0);
    EXPECT_TRUE(bus_.waitOwner(kName, false));
    // Quit went to the owner of the name, so the radio of the other phone must have outlived it.
    EXPECT_TRUE(alive(second));
}

}  // namespace
