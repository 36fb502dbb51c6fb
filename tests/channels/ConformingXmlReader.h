// A conforming XML reader for the channel tests: Python's xml.etree (expat), run once over
// a set of documents. For each document it gives the text of every "Note" element in
// document order, or nothing when the reader refuses the document (as not well formed, or
// in an encoding it does not know).
#pragma once

#include "platform/kernel/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace channeltest {

// One line per file: "refused", or "ok" and the hex of each note's UTF-8 ("-" when empty).
inline constexpr const char* kConformingReaderScript = R"(
import sys, xml.etree.ElementTree as ET
for path in sys.argv[1:]:
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, LookupError):  # LookupError: an encoding it does not know
        print("refused")
        continue
    print(" ".join(["ok"] + [(n.text or "").encode("utf-8").hex() or "-" for n in root.iter("Note")]))
)";

inline std::wstring fromHex(const std::string& hex) {
    if (hex == "-") return L"";
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return tessaro::text::toWide(bytes);
}

// Reads every document with the conforming reader; fails the test if it cannot be run.
inline std::vector<std::optional<std::vector<std::wstring>>> readConformingly(const std::vector<std::string>& documents,
                                                                             const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> args = {"python3", "-c", kConformingReaderScript};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::filesystem::path path = folder / ("document-" + std::to_string(i) + ".xml");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << documents[i];
        args.push_back(path.string());
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = -1;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    EXPECT_EQ(spawned, 0) << "python3 could not be started";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "python3 failed";

    std::vector<std::optional<std::vector<std::wstring>>> results;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != "ok") {
            results.emplace_back();
            continue;
        }
        std::vector<std::wstring> notes;
        while (words >> word) notes.push_back(fromHex(word));
        results.emplace_back(std::move(notes));
    }
    EXPECT_EQ(results.size(), documents.size());
    results.resize(documents.size());
    return results;
}

}  // namespace channeltest
