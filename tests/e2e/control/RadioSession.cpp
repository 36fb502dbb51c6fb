/*
 * Gives a test an empty device folder, runs the radio on it and turns console output into values
 * the test can compare. Questions to the phone go through phone() as a fresh command whose text is
 * parsed here, so nothing is cached except lastScreen_. startRadio fills radio_, which the waiting
 * methods and TearDown then use.
 */
#include "RadioSession.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>

namespace e2e {

void RadioTest::SetUp() {
    std::filesystem::remove_all(deviceFolder());
    std::filesystem::create_directories(deviceFolder());
    ASSERT_EQ(phone({"state"}).code, 0);
}

void RadioTest::TearDown() {
    if (radio_.pid > 0) {
        ::kill(radio_.pid, SIGKILL);
        radio_.wait(5000);
    }
}

void RadioTest::writeAir(const std::string& text) {
    std::ofstream(deviceFolder() + "/air.conf") << text;
}

bool RadioTest::startRadio() {
    // Counted before the spawn; counted later, the number could already include this start's own
    // line.
    const int created = countInLog(kRadioCreated);
    radio_ = spawn(bin("tessaro"), {});
    e2e::Run r = phone({"wait-window", "FM Radio", "--timeout", "10000"});
    return radio_.pid > 0 && r.code == 0 && waitForRadioCreated(created);
}

bool RadioTest::waitScreen(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Tested at the bottom, so the screen is read at least once even with a timeout of 0.
    do {
        lastScreen_ = screen();
        if (lastScreen_.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int RadioTest::runToEnd(int timeoutMs) { return radio_.wait(timeoutMs); }

int RadioTest::closeRadio() {
    phone({"send", "close"});
    return radio_.wait(8000);
}

std::string RadioTest::reg(const std::string& root, const std::string& key, const std::string& value) {
    e2e::Run r = phone({"reg", "get", root, key, value});
    // "HKLM\KEY "VALUE" = 8750 (0x222e)": the decimal number.
    const std::size_t at = r.out.find("\" = ");
    if (r.code != 0 || at == std::string::npos) return "missing";
    // The match begins at the closing quote, so 4 skips the quote, a space, the equals sign and a
    // space; reading to the next space gives 8750.
    const std::size_t from = at + 4;
    return r.out.substr(from, r.out.find(' ', from) - from);
}

std::vector<std::string> RadioTest::trace() {
    // Lines: TIME PID PROGRAM CODE ARG -> ANSWER
    std::vector<std::string> lines;
    std::istringstream in(phone({"trace"}).out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, pid, program, code, arg;
        if (words >> time >> pid >> program >> code >> arg) lines.push_back(code + " " + arg);
    }
    return lines;
}

std::string RadioTest::screen() { return phone({"screen"}).out; }

bool inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want) {
    std::size_t at = 0;
    for (const std::string& h : have) {
        // Only the next wanted entry is compared: for A, C, B against A, B the index goes 1, 1, 2.
        // An empty want is true at once.
        if (at < want.size() && h == want[at]) ++at;
    }
    return at == want.size();
}

}  // namespace e2e
