/*
 * Sets up a device folder, then starts, polls and closes the real radio program, mostly through
 * tessaro-phone commands. The constructor empties the folder before it writes the registry values,
 * so a channel list must be written after construction and before start(). The region name picked
 * at construction becomes part of the list's file name.
 */
#include "MainScreenSession.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace e2e {
namespace {

// Indexed by the region number that also goes to the registry, so the order matters.
const char* const kRegionNames[] = {"USA", "Europe", "Japan", "South-East Asia", "China"};

}  // namespace

// A region of 5 or more falls back to "Europe" for the list's file name, while the registry still
// gets the number as passed.
MainScreenSession::MainScreenSession(unsigned lastFrequency, bool showStationName, unsigned region, const std::string& rdsName)
    : regionName_(kRegionNames[region < 5 ? region : 1]) {
    std::filesystem::remove_all(deviceFolder());
    phone({"reg", "set", "HKLM", "System\\State\\Velmora\\Tessaro", "Frequency", std::to_string(lastFrequency)});
    phone({"reg", "set", "HKLM", "System\\State\\Velmora\\Tessaro\\Preference", "ShowStationName",
           showStationName ? "1" : "0"});
    phone({"reg", "set", "HKLM", "System\\State\\Velmora\\Tessaro\\Preference", "Region", std::to_string(region)});
    phone({"rds", rdsName});
}

MainScreenSession::~MainScreenSession() { stop(); }

void MainScreenSession::writeList(const std::vector<Preset>& channels, int nList) {
    std::string xml = "<?xml version='1.0'?><ChannelList>";
    for (const Preset& c : channels) {
        xml += "<Channel><Frequency>" + std::to_string(c.frequency) + "</Frequency><Preset>" +
               (c.nPreset ? "-1" : "0") + "</Preset><PresetIndex>" + std::to_string(c.nPreset) +
               "</PresetIndex><Note>" + c.note + "</Note></Channel>";
    }
    xml += "</ChannelList>";
    const std::filesystem::path folder = std::filesystem::path(deviceFolder()) / "fs" / "Windows";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("Tessaro_" + regionName_ + std::to_string(nList) + ".xml"), std::ios::binary) << xml;
}

bool MainScreenSession::start() {
    // Counted before the spawn, so that the wait below can tell this start from one logged
    // earlier.
    const int created = countInLog(kRadioCreated);
    radio_ = spawn(bin("tessaro"), {}, {"TESSARO_CLOCK=09:41"});
    return phone({"wait-window", "FM Radio", "--timeout", "10000"}).code == 0 && waitForRadioCreated(created);
}

void MainScreenSession::stop() {
    if (radio_.pid <= 0) return;
    phone({"send", "close"});
    radio_.wait(10000);
}

unsigned MainScreenSession::tunerFrequency() {
    const std::string out = phone({"tuner"}).out;
    const std::size_t at = out.find("frequency: ");
    // 11 is the length of "frequency: "; stoul stops at the first character after the digits.
    // Without that text the result is 0.
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(out.substr(at + 11)));
}

bool MainScreenSession::waitForTuner(unsigned frequency, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (tunerFrequency() == frequency) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

}  // namespace e2e
