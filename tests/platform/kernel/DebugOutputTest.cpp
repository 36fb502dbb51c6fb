// debug.log: whole lines in UTF-8, never mixed between threads or processes, following the
// device folder; the in-memory capture; stderr with TESSARO_DEBUG=1.
#include "platform/kernel/DebugOutput.h"

#include "platform/base/DeviceFolder.h"
#include "platform/base/SharedLogFile.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <spawn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What a shared log holds, with every line any program has staged for it written first.
std::string logText(const fs::path& path) {
    tessaro::base::flushSharedLog(path);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class DebugOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own for each case, inside the test's device folder.
        tessaro::device::setFolder({});
        m_folder = tessaro::device::folderPath() / "debug-output" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_folder);
        tessaro::device::setFolder(m_folder);
    }
    void TearDown() override {
        tessaro::device::setFolder({});
        fs::remove_all(m_folder);
    }
    std::string log() const { return logText(m_folder / "debug.log"); }
    fs::path m_folder;
};

TEST_F(DebugOutput, EveryTextEndsAsOneCrLfLineInUtf8) {
    tessaro::kernel::setDebugCapture(true);
    OutputDebugStringW(L"[TESSARO APP] no ending");
    OutputDebugStringW(L"CeTessaro - with ending\r\n");
    OutputDebugStringW(L"bare cr\r");
    OutputDebugStringW(L"");
    OutputDebugStringW(nullptr);
    OutputDebugStringW(L"\r\n\r\n~~~~~~~~~~~~~MainWnd Exit Thread~~~~~~~~~~~~~~\r\n\r\n");
    OutputDebugStringW(L"Caf\u00e9 87.5 MHz");
    const std::string want =
        "[TESSARO APP] no ending\r\nCeTessaro - with ending\r\nbare cr\r\n"
        "\r\n\r\n~~~~~~~~~~~~~MainWnd Exit Thread~~~~~~~~~~~~~~\r\n\r\n"
        "Caf\xC3\xA9 87.5 MHz\r\n";
    EXPECT_EQ(log(), want);
    EXPECT_EQ(tessaro::kernel::capturedDebugOutput(),
              L"[TESSARO APP] no ending\r\nCeTessaro - with ending\r\nbare cr\r\n"
              L"\r\n\r\n~~~~~~~~~~~~~MainWnd Exit Thread~~~~~~~~~~~~~~\r\n\r\n"
              L"Caf\u00e9 87.5 MHz\r\n");
    tessaro::kernel::clearCapturedDebugOutput();
    EXPECT_EQ(tessaro::kernel::capturedDebugOutput(), L"");
    tessaro::kernel::setDebugCapture(false);
    OutputDebugStringW(L"not kept");
    EXPECT_EQ(tessaro::kernel::capturedDebugOutput(), L"");
}

TEST_F(DebugOutput, FollowsTheDeviceFolderAndARemovedFile) {
    OutputDebugStringW(L"first");
    fs::remove(m_folder / "debug.log");
    // The log looks for a removed file at most every 200 ms (real time, not the kernel
    // clock, which a test may hold still).
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    OutputDebugStringW(L"second");
    EXPECT_EQ(log(), "second\r\n");

    const fs::path other = m_folder / "other-device";
    tessaro::device::setFolder(other);
    OutputDebugStringW(L"third");
    tessaro::device::setFolder(m_folder);
    OutputDebugStringW(L"fourth");
    const std::string otherLog = logText(other / "debug.log");
    EXPECT_EQ(otherLog, "third\r\n");
    EXPECT_EQ(log(), "second\r\nfourth\r\n");

    // Without an override the folder is $TESSARO_DEVICE, followed when it changes.
    const char* before = std::getenv("TESSARO_DEVICE");
    const std::string saved = before ? before : "";
    const fs::path fromEnvironment = m_folder / "environment-device";
    tessaro::device::setFolder({});
    ::setenv("TESSARO_DEVICE", fromEnvironment.c_str(), 1);
    OutputDebugStringW(L"fifth");
    if (before) ::setenv("TESSARO_DEVICE", saved.c_str(), 1);
    else ::unsetenv("TESSARO_DEVICE");
    tessaro::device::setFolder(m_folder);
    OutputDebugStringW(L"sixth");
    EXPECT_EQ(logText(fromEnvironment / "debug.log"), "fifth\r\n");
    EXPECT_EQ(log(), "second\r\nfourth\r\nsixth\r\n");
}

TEST_F(DebugOutput, CopiesToStderrOnlyWithTessaroDebug) {
    const char* before = std::getenv("TESSARO_DEBUG");
    const std::string saved = before ? before : "";
    for (const char* value : {"1", "0"}) {
        ::setenv("TESSARO_DEBUG", value, 1);
        ::testing::internal::CaptureStderr();
        OutputDebugStringW(L"to stderr?");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string(value) == "1" ? "to stderr?\r\n" : "") << value;
    }
    if (before) ::setenv("TESSARO_DEBUG", saved.c_str(), 1);
    else ::unsetenv("TESSARO_DEBUG");
}

// Writers tag each line with who wrote it and a sequence number, and pad it long enough
// that a torn write would show. Every line of the file must be one writer's whole line.
void writeLines(const wchar_t* who, int count) {
    const std::wstring padding(180, L'.');
    for (int i = 0; i < count; ++i) {
        wchar_t line[256];
        wnsprintfW(line, 256, L"%s %d %s end\r\n", who, i, padding.c_str());
        OutputDebugStringW(line);
    }
}

// Checks that the log holds, for each writer, exactly its lines in order.
void expectWholeLines(const std::string& log, const std::vector<std::string>& writers, int linesPerWriter) {
    const std::string tail = " " + std::string(180, '.') + " end\r";
    std::map<std::string, int> next;
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // "<writer> <number> <dots> end\r" and nothing else
        const auto firstSpace = line.find(' ');
        const auto secondSpace = line.find(' ', firstSpace + 1);
        ASSERT_NE(secondSpace, std::string::npos) << "torn line: " << line;
        const std::string who = line.substr(0, firstSpace);
        const std::string number = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        ASSERT_EQ(line.substr(secondSpace), tail) << "torn line: " << line;
        ASSERT_FALSE(number.empty());
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << "torn line: " << line;
        EXPECT_EQ(std::stoi(number), next[who]++) << "order of " << who;
        ++count;
    }
    EXPECT_EQ(count, linesPerWriter * static_cast<int>(writers.size()));
    for (const auto& w : writers) EXPECT_EQ(next[w], linesPerWriter) << w;
}

TEST_F(DebugOutput, LinesOfManyThreadsNeverInterleave) {
    static const wchar_t* const names[] = {L"t0", L"t1", L"t2", L"t3", L"t4", L"t5", L"t6", L"t7"};
    std::vector<HANDLE> threads;
    for (const wchar_t* name : names) {
        threads.push_back(CreateThread(
            nullptr, 0, [](LPVOID p) -> DWORD { writeLines(static_cast<const wchar_t*>(p), 400); return 0; },
            const_cast<wchar_t*>(name), 0, nullptr));
    }
    ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE t : threads) CloseHandle(t);
    expectWholeLines(log(), {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}, 400);
}

// A parent and its child each write `count` lines (writeLines), starting together after a
// pipe releases them, so that their writes overlap; returns once both are done.
void writeFromTwoProcesses(int count) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        char byte = 0;
        ::close(go[1]);
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        writeLines(L"child", count);
        ::_exit(0);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    writeLines(L"parent", count);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Lines written in a burst are staged, not written one by one: without any reader asking,
// they are in the file a moment later; and a program killed before it could write its
// staged lines loses none of them: whoever flushes the log next writes them.
TEST_F(DebugOutput, StagedLinesReachTheFileOnTheirOwnAndSurviveTheirWritersKill) {
    writeLines(L"alone", 500);
    const fs::path path = m_folder / "debug.log";
    auto fileText = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fileText().find("alone 499 ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    expectWholeLines(fileText(), {"alone"}, 500);

    // A program of its own (a forked copy writes each line out itself): this test program
    // again, running only the writer below.
    const std::string folder = "TESSARO_DEVICE=" + m_folder.string();
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=StagedWriter.WritesABurstAndIsKilled";
    char* argv[] = {self, filter, nullptr};
    std::vector<std::string> environment{folder, "TESSARO_STAGED_WRITER=1"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TESSARO_DEVICE=", 15) != 0) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer did not run: " << status;
    const std::string text = log();
    const auto first = text.find("killed 0 ");
    ASSERT_NE(first, std::string::npos) << "the killed program's lines were lost";
    expectWholeLines(text.substr(first), {"killed"}, 200);
}

// The writer of the test above, run only as its program.
TEST(StagedWriter, WritesABurstAndIsKilled) {
    if (!std::getenv("TESSARO_STAGED_WRITER")) GTEST_SKIP() << "run by StagedLinesReachTheFile…";
    writeLines(L"killed", 200);  // within the staging area, and before its flusher's turn
    ::raise(SIGKILL);
}

TEST_F(DebugOutput, LinesOfTwoProcessesNeverInterleave) {
    ASSERT_NO_FATAL_FAILURE(writeFromTwoProcesses(3000));
    expectWholeLines(log(), {"parent", "child"}, 3000);
}

// Two programs writing far more than the log keeps: it is moved aside to debug.log.1 each
// time it reaches its size, so the two files stay near the limit; every line kept is
// whole and in its writer's order, and the newest line is in debug.log.
TEST_F(DebugOutput, TwoProcessesKeepTheLogToItsSizeAndTheNewestLinesWhole) {
    constexpr std::uint64_t kLimit = 64 * 1024;
    ::setenv("TESSARO_LOG_LIMIT", std::to_string(kLimit).c_str(), 1);
    tessaro::device::setFolder(m_folder / "limited");  // a new folder: the log is opened with the limit
    ASSERT_NO_FATAL_FAILURE(writeFromTwoProcesses(3000));
    OutputDebugStringW(L"the last line");
    ::unsetenv("TESSARO_LOG_LIMIT");
    tessaro::base::flushSharedLog(m_folder / "limited" / "debug.log");

    const fs::path current = m_folder / "limited" / "debug.log";
    const fs::path older = m_folder / "limited" / "debug.log.1";
    ASSERT_TRUE(fs::exists(older)) << "600 KB of lines never moved a 64 KiB log aside";
    // Each writer may add one line to a file the other has just moved aside.
    const std::uint64_t slack = 2 * 256;
    EXPECT_LE(fs::file_size(current), kLimit + slack);
    EXPECT_LE(fs::file_size(older), kLimit + slack);
    EXPECT_GE(fs::file_size(current) + fs::file_size(older), kLimit);

    const std::string tail = " " + std::string(180, '.') + " end\r";
    std::map<std::string, int> last{{"parent", -1}, {"child", -1}};
    int lastLines = 0;
    for (const fs::path& part : {older, current}) {
        std::ifstream in(part, std::ios::binary);
        std::string line;
        bool endedByLastLine = false;
        const int before = lastLines;
        while (std::getline(in, line)) {
            endedByLastLine = line == "the last line\r";
            if (endedByLastLine) {
                ++lastLines;
                continue;
            }
            const auto space = line.find(' ');
            ASSERT_NE(space, std::string::npos) << "torn line: " << line;
            const std::string who = line.substr(0, space);
            ASSERT_TRUE(last.count(who)) << "torn line: " << line;
            const auto number = line.find(' ', space + 1);
            ASSERT_NE(number, std::string::npos) << "torn line: " << line;
            ASSERT_EQ(line.substr(number), tail) << "torn line: " << line;
            const int n = std::stoi(line.substr(space + 1, number - space - 1));
            EXPECT_GT(n, last[who]) << "order of " << who;
            last[who] = n;
        }
        if (part == current) {
            EXPECT_EQ(lastLines - before, 1);
            EXPECT_TRUE(endedByLastLine) << "lines after the last one in " << part;
        }
    }
    EXPECT_EQ(lastLines, 1);
    // Whoever wrote last, its final line is kept.
    EXPECT_TRUE(last["parent"] == 2999 || last["child"] == 2999);
}

// The lines a limited log kept in debug.log.1 and debug.log, each checked whole (a line of
// writeLines, or `extra`); for each writer, the numbers of its lines in the order kept.
std::map<std::string, std::vector<int>> keptLines(const fs::path& folder, const std::string& extra, int& extras) {
    const std::string tail = " " + std::string(180, '.') + " end\r";
    std::map<std::string, std::vector<int>> kept;
    extras = 0;
    tessaro::base::flushSharedLog(folder / "debug.log");
    for (const fs::path& part : {folder / "debug.log.1", folder / "debug.log"}) {
        std::ifstream in(part, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (line == extra + "\r") {
                ++extras;
                continue;
            }
            const auto space = line.find(' ');
            const auto number = space == std::string::npos ? space : line.find(' ', space + 1);
            if (number == std::string::npos || line.substr(number) != tail ||
                line.find_first_not_of("0123456789", space + 1) != number) {
                ADD_FAILURE() << "torn line in " << part << ": " << line;
                continue;
            }
            kept[line.substr(0, space)].push_back(std::stoi(line.substr(space + 1, number - space - 1)));
        }
    }
    return kept;
}

// Starts `count` writers, each a process writing writeLines(L"wN", lines) (lines < 0: for
// ever); the pids, killed on the way out of the test if still there.
struct Writers {
    std::vector<pid_t> pids;
    // They begin together, once all are there, so that their writes overlap.
    Writers(int count, int lines) {
        int go[2];
        if (::pipe(go) != 0) return;
        for (int n = 0; n < count; ++n) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(go[1]);
                char byte = 0;
                if (::read(go[0], &byte, 1) != 0) ::_exit(2);  // end of the pipe: go
                const std::wstring who = L"w" + std::to_wstring(n);
                writeLines(who.c_str(), lines < 0 ? 1 << 30 : lines);
                ::_exit(0);
            }
            if (child > 0) pids.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]);
    }
    ~Writers() {
        for (pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Waits for every writer to end; true when each ended well.
    bool join() {
        bool ok = true;
        for (pid_t pid : pids) {
            int status = 0;
            ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        }
        pids.clear();
        return ok;
    }
};

class LimitedLog : public DebugOutput {
protected:
    static constexpr std::uint64_t kLimit = 16 * 1024;
    static constexpr int kWriters = 6;
    void SetUp() override {
        DebugOutput::SetUp();
        ::setenv("TESSARO_LOG_LIMIT", std::to_string(kLimit).c_str(), 1);
        m_limited = m_folder / "limited";
        tessaro::device::setFolder(m_limited);  // a new folder: the log is opened with the limit
    }
    void TearDown() override {
        ::unsetenv("TESSARO_LOG_LIMIT");
        DebugOutput::TearDown();
    }
    // Each file holds at most its limit and two lines of each program writing at once.
    static constexpr std::uint64_t kSlack = 2 * kWriters * 256;
    void expectBounded() {
        tessaro::base::flushSharedLog(m_limited / "debug.log");
        EXPECT_LE(fs::file_size(m_limited / "debug.log"), kLimit + kSlack);
        EXPECT_LE(fs::file_size(m_limited / "debug.log.1"), kLimit + kSlack);
    }
    // The largest either file was while looked at until `done`.
    std::uint64_t largestWhile(const std::function<bool()>& done) {
        std::uint64_t largest = 0;
        while (!done()) {
            for (const char* name : {"debug.log", "debug.log.1"}) {
                std::error_code ec;
                const auto size = fs::file_size(m_limited / name, ec);
                if (!ec) largest = std::max<std::uint64_t>(largest, size);
            }
        }
        return largest;
    }
    fs::path m_limited;
};

// Six programs at once, each writing ten times the limit: every time the log moves aside,
// only one of them moves it, and the others follow into the new file at their next line.
TEST_F(LimitedLog, ManyProcessesKeepItToItsLimitWithWholeLinesInOrder) {
    constexpr int kLines = 1500;
    {
        Writers writers(kWriters, kLines);
        ASSERT_EQ(writers.pids.size(), static_cast<std::size_t>(kWriters));
        // Also while they write: a writer that went on in the moved file would grow it.
        std::size_t ended = 0;
        const std::uint64_t largest = largestWhile([&] {
            for (pid_t& pid : writers.pids) {
                int status = 0;
                if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                    pid = -pid;
                    ++ended;
                }
            }
            return ended == writers.pids.size();
        });
        writers.pids.clear();
        EXPECT_LE(largest, kLimit + kSlack);
    }
    OutputDebugStringW(L"the last line");
    expectBounded();
    int extras = 0;
    const auto kept = keptLines(m_limited, "the last line", extras);
    EXPECT_EQ(extras, 1);
    std::uint64_t keptBytes = 0;
    for (const auto& [who, numbers] : kept) {
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "order of " << who;
        EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a line twice: " << who;
        // What is kept of each writer is its newest lines, with nothing missing between.
        if (!numbers.empty()) {
            EXPECT_EQ(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size())) << who;
        }
        keptBytes += numbers.size() * 200;
    }
    EXPECT_GE(keptBytes, kLimit) << "less than one file's worth kept";
    const std::string current = logText(m_limited / "debug.log");
    EXPECT_EQ(current.substr(current.size() - 15), "the last line\r\n") << "the newest line is not last in debug.log";
}

// Programs killed in the middle of writing, some perhaps while moving the log aside: what
// they leave is whole lines, and the log still moves at its limit for those that go on.
TEST_F(LimitedLog, WritersKilledMidStreamLeaveWholeLinesAndAWorkingLog) {
    {
        Writers writers(kWriters, -1);
        ASSERT_EQ(writers.pids.size(), static_cast<std::size_t>(kWriters));
        // Until the log has moved aside a few times, so that kills meet moves.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto moved = [&] {
            std::error_code ec;
            return fs::exists(m_limited / "debug.log.1", ec) && fs::file_size(m_limited / "debug.log.1", ec) >= kLimit;
        };
        while (!moved() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(moved()) << "the writers never filled the log";
        for (pid_t pid : writers.pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        writers.pids.clear();
    }
    int extras = 0;
    auto kept = keptLines(m_limited, "after", extras);
    for (const auto& [who, numbers] : kept) EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << who;

    // This program writes on past the limit twice: the files stay bounded and its lines
    // end debug.log.
    for (std::uint64_t written = 0; written < 2 * kLimit + 1; written += 7) OutputDebugStringW(L"after");
    expectBounded();
    kept = keptLines(m_limited, "after", extras);
    EXPECT_GT(extras, 0);
    const std::string current = logText(m_limited / "debug.log");
    EXPECT_EQ(current.substr(current.size() - 7), "after\r\n");
}

// The machine went down while a program held the staging area's lock (a battery pulled):
// the lock word still names a thread that is gone, and no kernel is left to give it back.
// The first program of the next boot makes the lock again; no line waits for it.
TEST_F(DebugOutput, AStagingLockLeftHeldByAnEarlierBootHoldsNobody) {
    const fs::path path = m_folder / "boot.log";
    fs::create_directories(m_folder);
    {
        tessaro::base::SharedLogFile log(path, 0644);
        ASSERT_TRUE(log.append("before\n"));
    }
    {
        const int fd = ::open(tessaro::base::logCountPath(path).c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        void* mapped = ::mmap(nullptr, sizeof(tessaro::base::SharedLogFile::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto* shared = static_cast<tessaro::base::SharedLogFile::Shared*>(mapped);
        shared->boot.store(shared->boot.load() ^ 1);  // another boot's
        // Held by a thread id of that boot: glibc keeps the owner in the lock's first word.
        *reinterpret_cast<volatile int*>(&shared->lock) = 0x3FFFFFF0;
        ::munmap(mapped, sizeof(tessaro::base::SharedLogFile::Shared));
        ::close(fd);
    }
    tessaro::base::SharedLogFile log(path, 0644);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(log.append("after " + std::to_string(i) + "\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100)) << "lines waited for the old lock";
    std::string want = "before\n";
    for (int i = 0; i < 20; ++i) want += "after " + std::to_string(i) + "\n";
    EXPECT_EQ(logText(path), want);
}

// Two writers of one log, as two programs would hold it: when one moves the file aside the
// other's next line goes to the new file, not after the lines moved away; a count that
// ran ahead of the file (emptied in place) does not move it early, and a new count starts
// from what the file already holds.
TEST_F(DebugOutput, SharedLogWritersFollowAMoveAtTheirNextLine) {
    constexpr std::uint64_t kLimit = 4096;
    const fs::path path = m_folder / "shared.log";
    fs::create_directories(m_folder);
    auto contents = [](const fs::path& p) { return logText(p); };
    const std::string line(100, 'a'), other = "other\r\n";
    {
        tessaro::base::SharedLogFile a(path, 0644, kLimit), b(path, 0644, kLimit);
        ASSERT_TRUE(b.append(other));
        // Each line is flushed at once, as a line that comes alone is written.
        auto appendNow = [](tessaro::base::SharedLogFile& log, const std::string& text) {
            return log.append(text) && log.flush();
        };
        while (!fs::exists(tessaro::base::olderLogPath(path))) ASSERT_TRUE(appendNow(a, line));
        ASSERT_TRUE(b.append(other));
        EXPECT_EQ(contents(path), line + other) << "b wrote on into the moved file";
        EXPECT_EQ(contents(tessaro::base::olderLogPath(path)).find(other, 1), std::string::npos);

        // Emptied in place when nearly full: the count still says so, the file does not
        // move when the count passes the limit.
        fs::remove(tessaro::base::olderLogPath(path));
        while (fs::file_size(path) + 2 * line.size() < kLimit) ASSERT_TRUE(appendNow(a, line));
        std::ofstream(path, std::ios::trunc).close();
        for (std::uint64_t n = 0; n < kLimit / 2; n += line.size()) ASSERT_TRUE(appendNow(a, line));
        EXPECT_FALSE(fs::exists(tessaro::base::olderLogPath(path))) << "moved at half its limit";
    }
    // A log already past its limit, with no count yet: its next line moves it.
    fs::remove(tessaro::base::logCountPath(path));
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << std::string(kLimit + 10, 'x') << "\r\n";
    tessaro::base::SharedLogFile c(path, 0644, kLimit);
    ASSERT_TRUE(c.append(other));
    EXPECT_EQ(contents(path), other);
    EXPECT_EQ(fs::file_size(tessaro::base::olderLogPath(path)), kLimit + 12);
}

// A fork while other threads are inside the kernel (signalling, waiting, logging) must
// leave the child able to use it: no lock of the child's copy may be held by a thread
// that the child does not have.
TEST_F(DebugOutput, ForkedChildCanUseTheKernelWhileOtherThreadsAreBusy) {
#if defined(__SANITIZE_ADDRESS__)
    // This toolchain's address-sanitizer allocator takes no lock around fork, so a child
    // forked while a busy thread is inside malloc may wait in its first allocation for
    // ever (seen once in 30 loaded runs); the plain build runs this.
    GTEST_SKIP() << "fork of a busy multithreaded process under the address sanitizer";
#endif
    struct Busy {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        std::atomic<bool> stop{false};
    } busy;
    auto hammer = [](LPVOID p) -> DWORD {
        auto* b = static_cast<Busy*>(p);
        while (!b->stop) {
            SetEvent(b->event);
            WaitForSingleObject(b->event, 0);
            HANDLE temporary = CreateEventW(nullptr, TRUE, FALSE, L"BusyEvent");
            CloseHandle(temporary);
            OutputDebugStringW(L"busy");
        }
        return 0;
    };
    HANDLE threads[3];
    for (HANDLE& t : threads) t = CreateThread(nullptr, 0, hammer, &busy, 0, nullptr);
    // The busy threads end before `busy` goes, also when a check below fails.
    struct StopBusy {
        Busy& busy;
        HANDLE (&threads)[3];
        ~StopBusy() {
            busy.stop = true;
            WaitForMultipleObjects(3, threads, TRUE, INFINITE);
            for (HANDLE t : threads) CloseHandle(t);
            CloseHandle(busy.event);
        }
    } stopBusy{busy, threads};
    for (int i = 0; i < 30; ++i) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::alarm(10);  // a deadlocked child dies of the alarm and fails the test
            HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            SetEvent(e);
            const bool ok = WaitForSingleObject(e, 0) == WAIT_OBJECT_0 && CloseHandle(e);
            OutputDebugStringW(L"child");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i << " status " << status;
    }
}

}  // namespace
