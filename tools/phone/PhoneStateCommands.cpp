// The phone's other programs, played by writing the values they publish: the headset
// driver, the phone, the power manager, the RDS service, the system volume, the keypad,
// the TV-out driver, the camera and the alarm.
#include "platform/kernel/Text.h"
#include "tools/phone/Command.h"
#include "tools/phone/RegistryWrite.h"

namespace tessaro::phone {
namespace {

// Each command checks its argument, turns it into a number or a string and writes it to a fixed
// registry value; programs that watch that value react as if the real driver or service had
// written it. Nothing is kept between commands, so a state lasts until another write replaces it.
// They print nothing on success. `call` is the one that writes two values, and there the order
// matters.
const wchar_t* const kPhoneKey = L"System\\State\\Phone";
// Each constant is a single bit, but `call` writes it as the whole of "Status" and so replaces the
// state before it: after incoming, active leaves 0x20000000 and not 0x20010000.
constexpr DWORD kIncoming = 0x10000, kOutgoing = 0x20000, kInProgress = 0x20000000;

// Shared by the switches below, which call it inside the argument list of writeDword. It therefore
// runs before the write, and a wrong word throws with the registry untouched.
bool onOff(const Args& args, const std::string& usage) {
    expectArgs(args, 1, 1, usage);
    if (args[0] == "on") return true;
    if (args[0] == "off") return false;
    throw UsageError{"expected on or off, not '" + args[0] + "'; usage: " + usage};
}

PhoneCommand headset({"headset", "headset in|out",
    "Plugs the wired headset in or pulls it out (the headset is the radio's antenna).\n"
    "Writes HKLM\\System\\State\\Velmora\\Earjack \"EarjackStatus\" = 1 (in) or 0 (out).",
    [](const Args& args) {
        expectArgs(args, 1, 1, "headset in|out");
        if (args[0] != "in" && args[0] != "out") throw UsageError{"expected in or out, not '" + args[0] + "'"};
        writeDword(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus", args[0] == "in" ? 1 : 0);
        return 0;
    }});

PhoneCommand call({"call", "call incoming|outgoing|active|end",
    "Plays the phone program. Writes, in this order:\n"
    "  incoming  HKLM\\System\\State\\Phone \"Active Call Count\" = 1, then \"Status\" = 0x10000\n"
    "  outgoing  \"Active Call Count\" = 1, then \"Status\" = 0x20000\n"
    "  active    \"Active Call Count\" = 1, then \"Status\" = 0x20000000 (call in progress)\n"
    "  end       \"Status\" = 0, then \"Active Call Count\" = 0\n"
    "The count is written first so that a program watching \"Status\" already sees the call counted.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "call incoming|outgoing|active|end");
        const std::string& what = args[0];
        // Has no initial value: each branch below either sets it or throws.
        DWORD status;
        if (what == "incoming") status = kIncoming;
        else if (what == "outgoing") status = kOutgoing;
        else if (what == "active") status = kInProgress;
        else if (what == "end") status = 0;
        else throw UsageError{"expected incoming, outgoing, active or end, not '" + what + "'"};
        // Zero occurs for "end" alone, so it can select the order. Ending a call mirrors starting
        // one: "Status" drops to 0 while the count is still 1, and the count follows.
        if (status != 0) {
            writeDword(HKEY_LOCAL_MACHINE, kPhoneKey, L"Active Call Count", 1);
            writeDword(HKEY_LOCAL_MACHINE, kPhoneKey, L"Status", status);
        } else {
            writeDword(HKEY_LOCAL_MACHINE, kPhoneKey, L"Status", 0);
            writeDword(HKEY_LOCAL_MACHINE, kPhoneKey, L"Active Call Count", 0);
        }
        return 0;
    }});

PhoneCommand battery({"battery", "battery PERCENT",
    "Sets the battery level, 0..100 (0: too low to record).\n"
    "Writes HKLM\\System\\State\\PeltMan \"Pelt_Battery\" = PERCENT.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "battery PERCENT");
        const auto percent = parseNumber(args[0], "battery level");
        // Compared before the cast to DWORD, so that a huge number is refused and not cut down to
        // one that fits. 100 passes, 101 does not.
        if (percent > 100) throw UsageError{"battery level " + args[0] + " is outside 0..100"};
        writeDword(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", static_cast<DWORD>(percent));
        return 0;
    }});

PhoneCommand rds({"rds", "rds TEXT",
    "Plays the RDS service: publishes TEXT as the station name (an empty TEXT clears it).\n"
    "Writes HKLM\\System\\State\\Velmora\\Tessaro\\RDS \"PSName\" = TEXT (a string, at most 259 characters).",
    [](const Args& args) {
        // Exactly one argument is taken, so a station name with spaces has to be quoted for the
        // shell.
        expectArgs(args, 1, 1, "rds TEXT");
        const std::wstring name = text::toWide(args[0]);
        // The length is that of the converted wide string, not of the bytes typed. 259 characters
        // and the terminator make 260.
        if (name.size() >= 260) throw UsageError{"the station name is longer than 259 characters"};
        writeString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name);
        return 0;
    }});

PhoneCommand volume({"volume", "volume 0..65535",
    "Sets the phone's system volume (both channels).\n"
    "Writes HKCU\\ControlPanel\\Volume \"Volume\" = LEVEL | LEVEL << 16.",
    [](const Args& args) {
        expectArgs(args, 1, 1, "volume 0..65535");
        const auto level = parseNumber(args[0], "volume", 0xFFFF);
        // The low 16 bits hold one channel and the high 16 bits the other. Level 0x8000 becomes
        // 0x80008000, and 65535 becomes 0xFFFFFFFF. The limit given to parseNumber keeps the level
        // within 16 bits; a larger one would run into the other half.
        writeDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", static_cast<DWORD>(level | (level << 16)));
        return 0;
    }});

PhoneCommand powerkey({"powerkey", "powerkey",
    "Presses the power key.\nWrites HKLM\\System\\State\\Velmora\\Keypad \"SleepToRadio\" = 1.",
    [](const Args& args) {
        expectArgs(args, 0, 0, "powerkey");
        // A press is the writing of 1; this command does not set the value back to 0 afterwards.
        writeDword(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Keypad", L"SleepToRadio", 1);
        return 0;
    }});

PhoneCommand tvout({"tvout", "tvout on|off",
    "Switches TV output.\nWrites HKLM\\Drivers\\BuiltIn\\ISE2200 \"TVOnOffCheck\" = 1 (on) or 0 (off).",
    [](const Args& args) {
        writeDword(HKEY_LOCAL_MACHINE, L"Drivers\\BuiltIn\\ISE2200", L"TVOnOffCheck", onOff(args, "tvout on|off") ? 1 : 0);
        return 0;
    }});

PhoneCommand camera({"camera", "camera on|off",
    "Starts or ends the camera program.\nWrites HKCU\\Software\\Velmora\\Camera \"Run\" = 1 (on) or 0 (off).",
    [](const Args& args) {
        // onOff also checks the argument count, so there is no separate expectArgs here.
        writeDword(HKEY_CURRENT_USER, L"Software\\Velmora\\Camera", L"Run", onOff(args, "camera on|off") ? 1 : 0);
        return 0;
    }});

PhoneCommand alarm({"alarm", "alarm on|off",
    "Plays the alarm program's radio alarm.\n"
    "Writes HKLM\\System\\State\\Velmora\\Tessaro\\Alarm \"RadioOn\" = 1 (on) or 0 (off).",
    [](const Args& args) {
        writeDword(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Alarm", L"RadioOn", onOff(args, "alarm on|off") ? 1 : 0);
        return 0;
    }});

}  // namespace
}  // namespace tessaro::phone
