// The tuner behind "FMR1:": its state, whether the phone has one, its command trace, raw
// commands, and listening to it.
#include "drivers/fmr/Air.h"
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/ReceptionStatus.h"
#include "drivers/fmr/BandTable.h"
#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Presence.h"
#include "drivers/fmr/Receiver.h"
#include "drivers/fmr/Trace.h"
#include "drivers/fmr/Tuner.h"
#include "platform/base/DeviceFolder.h"
#include "platform/devices/Devices.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "tools/phone/Command.h"
#include "tools/phone/SharedLogCommand.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace tessaro::phone {
namespace {

// One-shot commands never take the sound device from the program that plays.
const bool kQuiet = (fmr::setSoundOutputEnabled(false), true);

// The switch runs on the code bandForCode hands back, not on the argument, so a code outside the
// table gets the text of the band that is really in use: 3 works as 1 and ends in the default,
// Europe.
const char* bandName(DWORD code) {
    switch (fmr::bandForCode(code).code) {
    case 0: return "USA 87.5-107.9 MHz, 200 kHz";
    case 2: return "Japan 76-108 MHz, 100 kHz";
    case 4: return "China 87.5-108 MHz, 10 kHz";
    default: return "Europe 87.5-108 MHz, 100 kHz";
    }
}

// Hands out a tuner only when its folder, air and back-end have all been read. Callers go on to
// use air(), backendChoice() and backend() without checking again, so each failure has to end
// here, as CommandFailed with the text the driver left in `error`.
std::shared_ptr<fmr::Tuner> openTuner() {
    std::string error;
    auto tuner = fmr::Tuner::forFolder(device::folder(), &error);
    if (!tuner) throw CommandFailed{error};
    if (!tuner->refreshAir(&error)) throw CommandFailed{error};
    if (!tuner->refreshBackend(&error)) throw CommandFailed{error};
    return tuner;
}

// Frequencies count in units of 10 kHz, so 9795 splits into 97 and 95 and gives "97.95 MHz". The
// two-digit padding matters: 10205 must read 102.05, not 102.5. Integer arithmetic keeps the text
// free of rounding.
std::string mhz(DWORD frequency) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u MHz", frequency / 100, frequency % 100);
    return text;
}

// parseUse and parseStickOptions append this one text to their errors, so a back-end or option
// added to the parsers has to be added here too, besides the long help below.
constexpr const char* kUseUsage =
    "tuner use simulated | sdr [INDEX] [--ppm N] | iq FILE [RATE] [--centre MHZ] [--format cu8|cs16|cf32] | v4l2 [DEVICE]"
    " | rtltcp HOST:PORT [RATE] [--ppm N] | soapy [ARGS] [RATE] [--ppm N]";

// Turns the driver's yes or no into a UsageError for the rtltcp and soapy forms. The sdr branch of
// parseUse calls fmr::parsePpm itself and words its own message, so a change to the limits or the
// wording concerns both places.
int parsePpm(const std::string& text) {
    int ppm = 0;
    if (!fmr::parsePpm(text, &ppm))
        throw UsageError{"--ppm " + text + " out of range -" + std::to_string(fmr::kMaxPpm) + ".." +
                         std::to_string(fmr::kMaxPpm) + " (the stick crystal's error in parts per million)"};
    return ppm;
}

// Tells a RATE from any other word before parseNumber sees it: "1024000" passes, while "", "-5",
// "0x10" and "driver=airspy" do not and are left to the caller's `extra`.
bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// rtltcp and soapy: [RATE] [--ppm N] from `first` on; `extra` takes any other word (false:
// refused).
template <class Extra>
void parseStickOptions(const Args& args, std::size_t first, fmr::BackendChoice* choice, Extra&& extra) {
    // Each flag lets its option through once. A second --ppm fails the first test, is not all
    // digits either, and reaches `extra`, which refuses it for both back-ends. A second number
    // also reaches `extra`: rtltcp refuses it, and soapy examines it as a candidate for ARGS.
    bool rateSeen = false;
    bool ppmSeen = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (args[i] == "--ppm" && !ppmSeen) {
            if (i + 1 >= args.size()) throw UsageError{"--ppm needs a value"};
            // Stepping `i` here consumes the value; otherwise the next pass would take the 30 of
            // "--ppm 30" for a RATE.
            choice->ppm = parsePpm(args[++i]);
            ppmSeen = true;
        } else if (!rateSeen && allDigits(args[i])) {
            const unsigned long rate = parseNumber(args[i], "RATE");
            // The 32-bit limit is tested before the cast. Where unsigned long has 64 bits,
            // 4295991296 (2^32 + 1024000) would otherwise shrink to 1024000 and pass as a valid
            // rate.
            if (rate > 0xFFFFFFFFul || !fmr::stickRate(static_cast<std::uint32_t>(rate)))
                throw UsageError{"rate " + args[i] +
                                 " is not one a stick delivers (225001..300000 or 900001..3200000 samples/s)"};
            choice->rate = static_cast<std::uint32_t>(rate);
            rateSeen = true;
        } else if (!extra(args[i])) {
            throw UsageError{"unexpected '" + args[i] + "'; usage: " + std::string(kUseUsage)};
        }
    }
}

// "98", "98.0", "97.95" MHz to Hz.
std::uint32_t parseCentre(const std::string& text) {
    char* end = nullptr;
    // strtod sets errno only when something goes wrong, so a value left by an earlier call has to
    // be cleared for the test below to mean anything.
    errno = 0;
    const double mhz = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "98MHz" is refused. The range is written as a negated
    // "inside" test because strtod also accepts "nan", which fails every comparison: asking
    // whether it is below 50 or above 250 would let it through.
    if (text.empty() || errno != 0 || *end != '\0' || !(mhz >= 50.0 && mhz <= 250.0))
        throw UsageError{"malformed centre '" + text + "' (expected MHz, 50..250, e.g. 98.0)"};
    // Adding a half rounds to the nearest hertz. A product such as 97.95 * 1e6 may fall a fraction
    // below 97950000, and plain truncation would then lose 1 Hz. The largest value, 250000000,
    // fits in 32 bits.
    return static_cast<std::uint32_t>(mhz * 1e6 + 0.5);
}

// Here args[0] is "use" and args[1] the back-end, so options start at index 2. The function only
// builds the choice and stores nothing: a UsageError thrown anywhere in it leaves the stored
// back-end as it was, because the caller writes after it returns.
fmr::BackendChoice parseUse(const Args& args) {
    if (args.size() < 2) throw UsageError{"missing back-end; usage: " + std::string(kUseUsage)};
    fmr::BackendChoice choice;
    const std::string& kind = args[1];
    if (kind == "simulated") {
        // This branch sets nothing and so relies on a freshly made BackendChoice meaning the
        // simulated air.
        expectArgs(args, 2, 2, kUseUsage);
    } else if (kind == "sdr") {
        // Five words are "use sdr INDEX --ppm N". The limit also takes the place of a seen flag
        // for --ppm, since two pairs would already make six words.
        expectArgs(args, 2, 5, kUseUsage);
        choice.kind = fmr::BackendKind::Sdr;
        bool indexSeen = false;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--ppm") {
                if (i + 1 >= args.size()) throw UsageError{"--ppm needs a value"};
                // The index moves on inside the condition, so args[i] in the message is the value
                // that was refused, not the word --ppm.
                if (!fmr::parsePpm(args[++i], &choice.ppm))
                    throw UsageError{"frequency correction '" + args[i] + "' out of range -" +
                                     std::to_string(fmr::kMaxPpm) + ".." + std::to_string(fmr::kMaxPpm) + " ppm"};
            } else if (!indexSeen) {
                const unsigned long index = parseNumber(args[i], "INDEX");
                if (index > 63) throw UsageError{"stick index " + args[i] + " out of range 0..63"};
                choice.index = static_cast<unsigned>(index);
                indexSeen = true;
            } else {
                throw UsageError{"unexpected '" + args[i] + "'; usage: " + std::string(kUseUsage)};
            }
        }
    } else if (kind == "iq") {
        choice.kind = fmr::BackendKind::IqFile;
        if (args.size() < 3) throw UsageError{"missing FILE; usage: " + std::string(kUseUsage)};
        std::error_code ec;
        // The choice is read by other programs of the phone, which may run in another working
        // directory, so a relative name has to be made absolute while this command's own directory
        // still applies.
        const auto file = std::filesystem::absolute(args[2], ec);
        if (ec || !std::filesystem::is_regular_file(file, ec))
            throw UsageError{"no IQ recording '" + args[2] + "' (a regular file is expected)"};
        choice.file = file.lexically_normal();
        // The extension decides first and --format may overwrite it in the loop below, wherever it
        // stands among the options. With "a.cs16 --format cu8" the result is cu8.
        choice.format = fmr::formatFromExtension(file);
        bool rateSeen = false;
        for (std::size_t i = 3; i < args.size(); ++i) {
            // Both options take a value and have no seen flag, so when one is repeated the last
            // value counts. The index is advanced in only one of the two inner branches, which
            // keeps args[i] on the value for the error message.
            if (args[i] == "--centre" || args[i] == "--format") {
                if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
                if (args[i] == "--centre") {
                    choice.centreHz = parseCentre(args[++i]);
                } else if (!fmr::parseFormat(args[++i], &choice.format)) {
                    throw UsageError{"unknown IQ format '" + args[i] + "' (cu8, cs16 or cf32)"};
                }
            } else if (!rateSeen && args[i].rfind("--", 0) != 0) {
                // Only a word that does not start with "--" gets here, so a misspelt option is
                // reported as unexpected and not as a malformed number. The limits are checked on
                // the unsigned long, before it is narrowed to 32 bits.
                const unsigned long rate = parseNumber(args[i], "RATE");
                if (rate < fmr::kMinIqRate || rate > fmr::kMaxIqRate)
                    throw UsageError{"IQ rate " + args[i] + " out of range " + std::to_string(fmr::kMinIqRate) + ".." +
                                     std::to_string(fmr::kMaxIqRate) + " samples/s"};
                choice.rate = static_cast<std::uint32_t>(rate);
                rateSeen = true;
            } else {
                throw UsageError{"unexpected '" + args[i] + "'; usage: " + std::string(kUseUsage)};
            }
        }
        // The path becomes part of what is written to tuner.conf. The test comes after the path
        // was made absolute and normalised, so it also covers a line break in the name of the
        // working directory, which the typed argument would not show.
        if (choice.file.string().find_first_of("\n\r") != std::string::npos)
            throw UsageError{"the IQ file's path may not hold a line break"};
    } else if (kind == "v4l2") {
        expectArgs(args, 2, 3, kUseUsage);
        choice.kind = fmr::BackendKind::V4l2;
        if (args.size() == 3) {
            // Only the form of the name is checked: "dev/radio0" and "/dev/my radio" are refused,
            // but whether the device exists is not looked at. Without the argument choice.device
            // keeps its initial value.
            if (args[2].empty() || args[2][0] != '/' || args[2].find_first_of(" \n\r\t") != std::string::npos)
                throw UsageError{"the V4L2 device must be an absolute path without blanks, e.g. /dev/radio0"};
            choice.device = args[2];
        }
    } else if (kind == "rtltcp") {
        choice.kind = fmr::BackendKind::RtlTcp;
        // Set ahead of parseStickOptions, which overwrites the rate only when a RATE is given. The
        // same holds for soapy below.
        choice.rate = fmr::kDefaultStickRate;
        if (args.size() < 3) throw UsageError{"missing HOST:PORT; usage: " + std::string(kUseUsage)};
        std::string host;
        std::uint16_t port = 0;
        // The split only proves that the address is well formed. Host and port are dropped
        // afterwards and the choice keeps the text as typed.
        if (!fmr::splitAddress(args[2], &host, &port))
            throw UsageError{"malformed address '" + args[2] + "' (expected HOST:PORT, e.g. raspberrypi:1234)"};
        choice.address = args[2];
        // After the address rtltcp takes nothing but RATE and --ppm, so the callback refuses every
        // other word and parseStickOptions reports it with the usage.
        parseStickOptions(args, 3, &choice, [](const std::string&) { return false; });
    } else if (kind == "soapy") {
        choice.kind = fmr::BackendKind::Soapy;
        choice.rate = fmr::kDefaultStickRate;
        // Returning false and throwing mean different things here. A second ARGS word or an
        // unknown option returns false and gets the general "unexpected" message; a word that
        // stands where ARGS may stand but is no key=value text gets its own. The callback fills
        // the same `choice` that parseStickOptions is working on.
        parseStickOptions(args, 2, &choice, [&](const std::string& word) {
            if (!choice.soapyArgs.empty() || word.rfind("--", 0) == 0) return false;
            // The cast keeps UTF-8 text usable: where char is signed, the byte 0xC3 would be -61
            // and count as a control character below 0x20.
            if (word.find('=') == std::string::npos ||
                std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
                throw UsageError{"malformed SoapySDR arguments '" + word + "' (key=value pairs, e.g. driver=airspy)"};
            choice.soapyArgs = word;
            return true;
        });
    } else {
        throw UsageError{"unknown back-end '" + kind + "'; usage: " + std::string(kUseUsage)};
    }
    return choice;
}

// Frequency 0 stands for "nothing received" and decides how far the output goes: with a problem
// text only that text is printed, without one the plain notice. With a frequency, a problem is
// printed first and the reception lines follow.
void printHeard(const fmr::Heard& heard) {
    if (!heard.problem.empty()) {
        // A source that still receives (a server off its rate) tells its trouble beside
        // what is heard.
        std::printf("%s: %s\n", heard.frequency == 0 ? "reception" : "problem", heard.problem.c_str());
        if (heard.frequency == 0) return;
    }
    if (heard.frequency == 0) {
        std::printf("reception: nothing received (the tuner is off, or no program of the phone has it open)\n");
        return;
    }
    // The frequency is not 0 from here on, which the division needs. Times 1e4 it is in hertz: for
    // 9800 that is 98000000, so an offset of 4900 Hz prints as +4.9 kHz and +50 ppm.
    std::printf("reception: %s, signal %d, %s, carrier %+.1f kHz (%+.0f ppm)\n", mhz(heard.frequency).c_str(),
                heard.signal, heard.stereo ? "stereo" : "mono", heard.carrierOffsetHz / 1000.0,
                heard.carrierOffsetHz / (heard.frequency * 1e4) * 1e6);
    // Without RDS sync none of the fields below is shown, so whatever they hold is not mistaken
    // for a station's data.
    if (!heard.rdsSync) {
        std::printf("rds: none\n");
        return;
    }
    // A missing PI, like a negative PTY, prints as "?". A known PI is padded to four digits, so
    // 0x123 reads 0123.
    char pi[16] = "?";
    if (heard.pi) std::snprintf(pi, sizeof pi, "%04X", static_cast<unsigned>(*heard.pi));
    std::printf("rds: PI %s, PTY %s, PS \"%s\"\n", pi, heard.pty >= 0 ? std::to_string(heard.pty).c_str() : "?",
                text::toUtf8(heard.ps).c_str());
    std::printf("radiotext: \"%s\"\n", text::toUtf8(heard.radiotext).c_str());
}


void printTuner() {
    const auto folder = device::folder();
    // Asked before openTuner, so a phone without the chip gives an ordinary line of state and a
    // normal exit, not a CommandFailed.
    if (!fmr::tunerPresent(folder)) {
        std::printf("tuner: absent (opening \"FMR1:\" fails)\n");
        return;
    }
    const auto tuner = openTuner();
    // The registers are read once into a copy, so the lines below describe one moment even when
    // another program tunes meanwhile.
    const fmr::TunerRegisters regs = tuner->registers();
    const auto air = tuner->air();
    std::printf("tuner: present, power %s\n", regs.powered ? "on" : "off");
    // Codes other than 0, 1, 2 and 4 work as 1: the band shown is the one the tuner uses.
    const DWORD band = fmr::bandForCode(regs.band).code;
    // With 3 in the register bandForCode answers 1, and the line reads "band: 1 (Europe ...;
    // POWER_ON was given 3)". When both agree, the second number is left out.
    if (band == regs.band)
        std::printf("band: %u (%s)\n", band, bandName(band));
    else
        std::printf("band: %u (%s; POWER_ON was given %u)\n", band, bandName(band), regs.band);
    std::printf("frequency: %u (%s)%s\n", regs.frequency, mhz(regs.frequency).c_str(),
                fmr::seekInProgress(regs) ? ", seeking" : "");
    std::printf("volume: %u of %u%s\n", regs.volume, fmr::kMaxVolume, regs.volume == 0 ? " (muted)" : "");
    std::printf("output: %s\n", regs.output ? "loudspeaker" : "headset");
    std::printf("stereo: %s\n", regs.stereo ? "on" : "off (mono)");
    std::printf("AF: %s\n", regs.af ? "on" : "off");
    const fmr::BackendChoice choice = tuner->backendChoice();
    std::printf("back-end: %s\n", fmr::describeChoice(choice).c_str());
    if (choice.kind != fmr::BackendKind::Simulated) {
        // With a live back-end this command does not receive anything itself: it shows what
        // readHeard finds in the device folder. Returning here keeps the simulated air's stations
        // out of the output.
        printHeard(fmr::readHeard(folder));
        return;
    }
    // A null station means that the simulated air has none at this frequency; signalAt then
    // supplies the strength of the noise. The limit of 20 for "weak" is also stated in the help
    // text, so the two have to change together.
    const fmr::Station* station = air->stationAt(regs.frequency);
    if (station) {
        std::printf("station: %s, signal %d%s\n",
                    station->name.empty() ? "(no RDS name)" : ("\"" + text::toUtf8(station->name) + "\"").c_str(),
                    station->signal, station->signal <= 20 ? " (weak)" : "");
    } else {
        std::printf("station: none (noise, signal %d)\n", air->signalAt(regs.frequency));
    }
}

PhoneCommand tunerCommand({"tuner", "tuner [absent|present|listen [SECONDS]|use BACK-END]",
    "Without arguments prints the tuner's state: present or absent, power, band, frequency,\n"
    "volume (0..30), output (headset or loudspeaker), stereo, AF and the station tuned (RDS\n"
    "name and signal strength; 20 or less is weak).\n"
    "  absent    the phone has no tuner chip: opening \"FMR1:\" fails (file \"tuner-absent\")\n"
    "  present   the chip is back\n"
    "  listen    plays what the tuner receives on this computer's sound device, for SECONDS\n"
    "            (default: until interrupted), and prints each change of what is tuned. Only\n"
    "            one program of the phone plays at a time; while another one plays, listen\n"
    "            waits and takes over when it stops. Use `ioctl` from another terminal.\n"
    "  use simulated               the simulated air of air.conf (the default)\n"
    "  use sdr [INDEX] [--ppm N]   RTL-SDR stick INDEX (default 0) through librtlsdr, its crystal\n"
    "                              corrected by N ppm (-1000..1000, as rtl_fm -p; stations off by\n"
    "                              up to 100 ppm are found without it)\n"
    "  use iq FILE [RATE] [--centre MHZ] [--format cu8|cs16|cf32]\n"
    "                              an IQ recording, interleaved I/Q as rtl_sdr writes it, played in\n"
    "                              a loop at RATE samples/s (default 2048000) centred on MHZ (default\n"
    "                              98.0); the format is cu8 unless --format or the file's extension\n"
    "                              (.cu8, .cs16, .cf32) says otherwise\n"
    "  use v4l2 [DEVICE]           a V4L2 radio device (default /dev/radio0)\n"
    "  use rtltcp HOST:PORT [RATE] [--ppm N]\n"
    "                              a stick on another machine, shared by rtl_tcp (rtl_tcp -a 0.0.0.0\n"
    "                              there), asked for RATE samples/s (default 1024000); the radio\n"
    "                              connects when it opens the tuner and reconnects on its own\n"
    "  use soapy [ARGS] [RATE] [--ppm N]\n"
    "                              a SoapySDR device (Airspy, HackRF, LimeSDR, ...): ARGS picks one\n"
    "                              (driver=airspy; default the first found), at the rate it offers\n"
    "                              nearest to RATE (default 1024000)\n"
    "            --ppm N corrects a stick crystal that is N parts per million off (-1000..1000).\n"
    "            `use` writes the choice to tuner.conf in the device folder and prints\n"
    "            \"tuner back-end: \" and the back-end; every program of the phone switches to it.\n"
    "With a back-end other than simulated the state shows what the receiving program hears:\n"
    "frequency, signal, stereo or mono, and the RDS PI, PTY, PS name and radiotext.\n"
    "The simulated broadcast is air.conf in the device folder (drivers/fmr/README.md).",
    [](const Args& args) {
        // `use` is taken out before the words are counted, because its forms are longer than the
        // two words the others may have: "use rtltcp HOST:PORT RATE --ppm N" has six.
        if (!args.empty() && args[0] == "use") {
            const fmr::BackendChoice choice = parseUse(args);
            std::string error;
            if (!fmr::writeBackendChoice(device::folder(), choice, &error)) throw CommandFailed{error};
            std::printf("tuner back-end: %s\n", fmr::describeChoice(choice).c_str());
            return 0;
        }
        expectArgs(args, 0, 2, "tuner [absent|present|listen [SECONDS]]");
        const auto folder = device::folder();
        if (args.empty()) {
            printTuner();
            return 0;
        }
        if (args[0] == "absent" || args[0] == "present") {
            if (args.size() != 1) throw UsageError{"'" + args[0] + "' takes no value"};
            if (!fmr::setTunerPresent(folder, args[0] == "present"))
                throw CommandFailed{"cannot change the tuner state in " + folder.string()};
            std::printf("tuner %s\n", args[0].c_str());
            return 0;
        }
        if (args[0] != "listen") throw UsageError{"expected absent, present, listen or use, not '" + args[0] + "'"};
        // 0 stands for "no limit", so "listen 0" runs until interrupted just like a bare "listen".
        const unsigned long seconds = args.size() == 2 ? parseNumber(args[1], "SECONDS") : 0;
        // Sound output was switched off for this process by kQuiet. It is switched on again before
        // the device is opened, since this is the one command here that is meant to play.
        fmr::setSoundOutputEnabled(true);
        // No command is sent through this handle, hence no access rights; it keeps the device open
        // in this process for as long as the loop runs. The state shown below is read through
        // openTuner instead.
        HANDLE device = CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE)
            throw CommandFailed{"cannot open \"FMR1:\" (error " + std::to_string(GetLastError()) +
                                "; see `tessaro-phone tuner` and `tessaro-phone log`)"};
        const auto tuner = openTuner();
        std::printf("listening%s\n", seconds ? (" for " + std::to_string(seconds) + " s").c_str() : "");
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string last;
        bool told = false;
        const auto start = std::chrono::steady_clock::now();
        while (seconds == 0 || std::chrono::steady_clock::now() < end) {
            // Read anew on each pass, because the tuning is expected to change from outside, for
            // example by `ioctl` in another terminal.
            const fmr::TunerRegisters regs = tuner->registers();
            // What is heard there: the simulated air's station, or a live back-end's RDS name.
            std::string heard;
            if (tuner->backendChoice().kind == fmr::BackendKind::Simulated) {
                const fmr::Station* station = tuner->air()->stationAt(regs.frequency);
                // There are three cases: a station with a name shows it in quotes, a station
                // without one adds nothing to the frequency, and no station at all adds "(noise)".
                heard = station && !station->name.empty() ? " \"" + text::toUtf8(station->name) + "\""
                        : station                         ? std::string()
                                                          : std::string(" (noise)");
            } else {
                const std::wstring name = tuner->backend()->nameAt(regs.frequency);
                if (!name.empty()) heard = " \"" + text::toUtf8(name) + "\"";
            }
            // Power off wins over seeking, and seeking over the frequency, so `heard` appears only
            // for a tuner that is on and at rest, e.g. 95.00 MHz "NAME", volume 20.
            std::string now = !regs.powered ? "power off"
                              : fmr::seekInProgress(regs)
                                  ? "seeking"
                                  : mhz(regs.frequency) + heard +
                                        (regs.volume ? ", volume " + std::to_string(regs.volume) : ", muted");
            // The loop looks about twenty times a second, so a line is printed only when the text
            // differs from the last one. The flush makes it show at once even when the output goes
            // to a pipe.
            if (now != last) {
                std::printf("%s\n", now.c_str());
                std::fflush(stdout);
                last = now;
            }
            // The two seconds give playing time to start before the wait is blamed on another
            // program. `told` keeps the notice to one, however long the wait lasts.
            if (!told && !fmr::playingToDevice() && std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
                std::printf("another program of the phone is playing the tuner; waiting for it to stop\n");
                std::fflush(stdout);
                told = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        CloseHandle(device);
        return 0;
    }});

PhoneCommand traceCommand({"trace", "trace [--clear]",
    "Prints the tuner's command trace (FMR1.trace), one line per command any program sent:\n"
    "UTC time, process id, program, command, argument, answer, e.g.\n"
    "  2026-12-24T02:41:07.512Z 4321 tessaro TUNE 9500 -> 1\n"
    "Older lines, moved to FMR1.trace.1 when the trace reached its size, come first.\n"
    "--clear empties it.",
    [](const Args& args) {
        // The count has to be checked here: printOrClearSharedLog examines the words only when
        // there is exactly one, and with two it would print the log as if none had been given.
        expectArgs(args, 0, 1, "trace [--clear]");
        return printOrClearSharedLog(args, fmr::tracePath(device::folder()), "tuner trace cleared");
    }});

PhoneCommand ioctlCommand({"ioctl", "ioctl NAME [VALUE]",
    "Sends one raw command to \"FMR1:\" as the radio does and prints the driver's answer.\n"
    "NAME: POWER_ON (VALUE band code: 0 USA, 1 Europe, 2 Japan, 4 China), POWER_OFF,\n"
    "TUNE (frequency in 10 kHz units, 9500 = 95.00 MHz), SEEK (1 up, 0 down; waits until the\n"
    "seek ends), GET_FREQUENCY, SET_VOLUME (0..30), SET_OUTPUT (0 headset, 1 loudspeaker),\n"
    "SET_STEREO (1/0), SET_AF (1/0), CANCEL, GET_RSSI; the IOCTL_RADIO_ prefix may be given.\n"
    "VALUE is decimal or 0x hexadecimal, 0 when left out. Answer 1 means success (GET_FREQUENCY\n"
    "answers the frequency, GET_RSSI the signal strength). Exits 1 when the device cannot be\n"
    "opened or refuses the call.\n"
    "To hear it: `tessaro-phone tuner listen` in another terminal, then\n"
    "  tessaro-phone ioctl POWER_ON 1; tessaro-phone ioctl SET_VOLUME 20; tessaro-phone ioctl SEEK 1",
    [](const Args& args) {
        expectArgs(args, 1, 2, "ioctl NAME [VALUE]");
        const auto code = fmr::codeFromName(args[0]);
        if (!code) throw UsageError{"unknown command '" + args[0] + "' (see tessaro-phone ioctl --help)"};
        const DWORD value = args.size() == 2 ? static_cast<DWORD>(parseNumber(args[1], "VALUE")) : 0;
        HANDLE device = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            // Fetched straight after the failed open, before another call can replace it. A
            // missing tuner gets its own advice, since `tuner present` cures it and the log would
            // not help.
            const DWORD error = GetLastError();
            throw CommandFailed{error == ERROR_DEV_NOT_EXIST
                                    ? std::string("the phone has no tuner (tessaro-phone tuner present)")
                                    : "cannot open \"FMR1:\" (error " + std::to_string(error) +
                                          "; see `tessaro-phone log`)"};
        }
        const char* name = fmr::codeName(*code);
        BOOL ok = FALSE;
        // GET_RSSI answers through the output buffer with a signed number, unlike the other
        // commands, and a VALUE given with it is not passed on.
        if (*code == fmr::kGetRSSI) {
            LONG signal = -1;
            ok = DeviceIoControl(device, *code, nullptr, 0, &signal, sizeof signal, nullptr, nullptr);
            if (ok) std::printf("%s -> %d\n", name, static_cast<int>(signal));
        } else {
            DWORD answer = 0xFFFFFFFFu;
            // The argument travels as the input pointer itself, with length 0: for TUNE 9500 the
            // "pointer" is the number 9500 and no address, so it must not be read through. The
            // answer comes back in the place for the byte count. If the driver left that
            // untouched, 4294967295 would be printed.
            ok = DeviceIoControl(device, *code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(value)), 0,
                                 nullptr, 0, &answer, nullptr);
            if (ok) std::printf("%s %u -> %u\n", name, static_cast<unsigned>(value), static_cast<unsigned>(answer));
        }
        // Saved before CloseHandle, which may set an error code of its own. The value is used only
        // when the call failed.
        const DWORD error = GetLastError();
        CloseHandle(device);
        if (!ok) throw CommandFailed{std::string(name) + " failed (error " + std::to_string(error) + ")"};
        return 0;
    }});

// A CommandFailed from openTuner becomes a line of this section, so a tuner that cannot be read
// does not end the summary with an exception.
StateSection tunerSection("tuner", [] {
    try {
        printTuner();
    } catch (const CommandFailed& e) {
        std::printf("tuner: %s\n", e.message.c_str());
    }
});

}  // namespace
}  // namespace tessaro::phone
