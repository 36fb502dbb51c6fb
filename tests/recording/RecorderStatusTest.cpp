// The recorder's status machine on the phone's clock: start and stop with their timers,
// the requests that do nothing while starting or saving, the storage check of the
// one-second tick, the refusals at start, the file names, and a stop asked for from
// another thread.
#include "RecorderFixture.h"

#include <fstream>

using namespace recording_test;

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(RecorderTest, StartStopAndTheReadyTimerWalkEveryState) {
    setHKLM(kTessaroKey, L"RecordingCount", 0);
    RecordOnOff();
    EXPECT_EQ(g_Recording.nRecordingStatus, 1);
    EXPECT_EQ(hklm(kTessaroKey, L"Recording"), 1u);
    EXPECT_EQ(hklm(kTessaroKey, L"RecordingCount"), 1u);
    EXPECT_TRUE(std::filesystem::exists(recordFolder() / "RADIO-0000.mp3"));
    EXPECT_EQ(g_Recording.bShowProgressing, 1);

    RecordOnOff();  // a second press while starting
    EXPECT_EQ(g_Recording.nRecordingStatus, 1);
    EXPECT_EQ(hklm(kTessaroKey, L"RecordingCount"), 1u) << "one recording only";

    advance(200);
    EXPECT_EQ(g_Recording.nRecordingStatus, 1);
    advance(100);
    EXPECT_EQ(g_Recording.nRecordingStatus, 2);
    EXPECT_EQ(logCount(L"[TESSARO APP] ========= ID_REC_READY_BTN_TIMER ========= \r\n"), 1);

    advance(200);  // 500 ms: the dot blinks off
    EXPECT_EQ(g_Recording.bShowProgressing, 0);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 0u);
    advance(500);  // 1000 ms: on again, one second counted
    EXPECT_EQ(g_Recording.bShowProgressing, 1);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 1u);
    advance(2000);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 3u);

    RecordOnOff();
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    EXPECT_EQ(hklm(kTessaroKey, L"Recording"), 0u);
    const auto size = std::filesystem::file_size(recordFolder() / "RADIO-0000.mp3");
    EXPECT_GT(size, 1000u) << "closed and complete once the stop returns";

    RecordOnOff();  // "Record" right after the stop
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    EXPECT_FALSE(std::filesystem::exists(recordFolder() / "RADIO-0001.mp3"));
    advance(900);
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    advance(100);
    EXPECT_EQ(g_Recording.nRecordingStatus, 0);

    // The recording's timers are gone: nothing counts, nothing blinks.
    advance(3000);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 3u);
    EXPECT_EQ(logCount(L"[TESSARO APP] ========= ID_REC_READY_BTN_TIMER ========= \r\n"), 2);
    EXPECT_EQ(logCount(L"[TESSARO APP] Recording() RegistrySetDWORD(1) \r\n"), 1);
    EXPECT_EQ(logCount(L"[TESSARO APP] Recording() RegistrySetDWORD(0) \r\n"), 1);
    EXPECT_EQ(logCount(L"[TESSARO APP] RecordOnOff() g_Recording.nRecordingStatus  = 3\r\n"), 1);
}

TEST_F(RecorderTest, StorageFullStopsInTheOneSecondTickWhichStillCounts) {
    RecordOnOff();
    advance(1000);
    ASSERT_EQ(g_Recording.nRecordingStatus, 2);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 1u);
    tessaro::files::setStorageFull(true);
    advance(1000);
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    EXPECT_EQ(g_Recording.dwElapsedSeconds, 2u);
    EXPECT_EQ(hklm(kTessaroKey, L"Recording"), 0u);
    EXPECT_EQ(warnings(), std::vector<WPARAM>{EARJACK_DISK_FULL}) << "string 51 through WM_CHANGE_EARJACK";
}

TEST_F(RecorderTest, NeverOverwritesAndTheCounterGoesPastTheNumberUsed) {
    std::filesystem::create_directories(recordFolder());
    for (const char* name : {"RADIO-0007.mp3", "RADIO-0008.mp3"}) std::ofstream(recordFolder() / name) << "keep";
    const struct {
        DWORD counter;
        const char* file;
        DWORD after;
    } cases[] = {{7, "RADIO-0009.mp3", 10}, {12345, "RADIO-12345.mp3", 12346}, {0, "RADIO-0000.mp3", 1}};
    for (const auto& c : cases) {
        setHKLM(kTessaroKey, L"RecordingCount", c.counter);
        RecordOnOff();
        advance(300);
        ASSERT_EQ(g_Recording.nRecordingStatus, 2) << c.file;
        RecordOnOff();
        advance(1000);
        EXPECT_TRUE(std::filesystem::exists(recordFolder() / c.file)) << c.file;
        EXPECT_EQ(hklm(kTessaroKey, L"RecordingCount"), c.after) << c.file;
    }
    EXPECT_EQ(contents(recordFolder() / "RADIO-0007.mp3"), "keep");
    EXPECT_EQ(contents(recordFolder() / "RADIO-0008.mp3"), "keep");
}

TEST_F(RecorderTest, RefusedStartsLeaveEverythingIdle) {
    // A record folder whose file path cannot fit 260 units: refused with a line and a box.
    const std::wstring longName(245, L'a');
    std::filesystem::create_directories(folder_ / "fs" / std::string(245, 'a'));
    wnsprintfW(g_TessaroSettings.m_szRecordFolder, MAX_PATH, L"\\%s", longName.c_str());
    EXPECT_EQ(answeringBoxes([] { RecordOnOff(); }), 1);
    EXPECT_EQ(logCount(L"RecordOnOff() the record path does not fit 259 units, not recording"), 1);

    // A record folder that is a file: refused before any file is opened.
    std::ofstream(folder_ / "fs" / "NotAFolder") << "x";
    wnsprintfW(g_TessaroSettings.m_szRecordFolder, MAX_PATH, L"\\NotAFolder");
    EXPECT_EQ(answeringBoxes([] { RecordOnOff(); }), 1);
    EXPECT_EQ(logCount(L"RecordOnOff() the record folder \\NotAFolder is missing"), 1);
    EXPECT_EQ(logCount(L"RecordOnOff() arOpen() FAILED"), 0);

    // An empty battery, and one that cannot be read.
    g_TessaroSettings.SetRecordLocation(0);
    setHKLM(L"System\\State\\PeltMan", L"Pelt_Battery", 0);
    EXPECT_EQ(answeringBoxes([] { RecordOnOff(); }), 1);
    ASSERT_TRUE(SUCCEEDED(RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery")));
    EXPECT_EQ(answeringBoxes([] { RecordOnOff(); }), 1);
    EXPECT_EQ(logCount(L"[TESSARO APP] RegistryNotifyBattery() RegistryGetDWORD() FAILED hr = 0x80070002 \r\n"), 1);

    // Storage full at start.
    setHKLM(L"System\\State\\PeltMan", L"Pelt_Battery", 50);
    tessaro::files::setStorageFull(true);
    EXPECT_EQ(answeringBoxes([] { RecordOnOff(); }), 1);

    EXPECT_EQ(g_Recording.nRecordingStatus, 0);
    EXPECT_EQ(hklm(kTessaroKey, L"Recording"), 0xDEADBEEFu) << "never written";
    EXPECT_EQ(hklm(kTessaroKey, L"RecordingCount"), 0xDEADBEEFu);
    EXPECT_TRUE(std::filesystem::is_empty(recordFolder()));
}

TEST_F(RecorderTest, AStopAskedForOnAnotherThreadIsMadeOnTheUiThreadOnlyWhileRecording) {
    RecordOnOff();
    std::thread([] { RecordOnOff(); }).join();  // while starting: nothing to stop
    advance(300);
    ASSERT_EQ(g_Recording.nRecordingStatus, 2);
    EXPECT_EQ(g_Recording.nRecordingStatus, 2);
    // Two stops at once (a battery stop and the Stop soft key): one closes the recording.
    std::thread([] { RecordOnOff(); }).join();
    EXPECT_EQ(g_Recording.nRecordingStatus, 2) << "the other thread only asked";
    RecordOnOff();
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    pump();
    EXPECT_EQ(g_Recording.nRecordingStatus, 3);
    EXPECT_EQ(logCount(L"[TESSARO APP] Recording() RegistrySetDWORD(0) \r\n"), 1);
    advance(1000);
    EXPECT_EQ(g_Recording.nRecordingStatus, 0);
    // A request served once the recording is over (the stop it asked for was made meanwhile).
    ASSERT_TRUE(PostNotifyRequest(NOTIFY_RECORD_STOP));
    pump();
    EXPECT_EQ(g_Recording.nRecordingStatus, 0) << "a late request starts nothing";
}
