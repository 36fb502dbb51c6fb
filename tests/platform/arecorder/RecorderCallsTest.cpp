// The four calls as a caller sees them: what they accept, what they refuse, and that
// every misuse is an honest FALSE or null rather than a crash.
#include "tests/platform/arecorder/RecorderFixture.h"

#include "platform/arecorder/CaptureFormat.h"
#include "platform/kernel/Text.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace tessaro::arecorder::testing {
namespace {

TEST(CaptureFormat, TakesWhatTheRecordSaysAndRefusesWhatItCannotRecord) {
    const WAVEFORMATEX radio = radioFormat();
    const auto format = readCaptureFormat(&radio);
    ASSERT_TRUE(std::holds_alternative<CaptureFormat>(format));
    EXPECT_EQ(std::get<CaptureFormat>(format).sampleRate, 44100);
    EXPECT_EQ(std::get<CaptureFormat>(format).channels, 2);
    EXPECT_EQ(std::get<CaptureFormat>(format).bitsPerSample, 8);

    const WAVEFORMATEX mono16{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    EXPECT_TRUE(std::holds_alternative<CaptureFormat>(readCaptureFormat(&mono16)));

    const struct {
        const char* what;
        WAVEFORMATEX format;
    } refused[] = {
        {"not PCM", {2, 2, 44100, 88200, 2, 8, 18}},
        {"no channels", {WAVE_FORMAT_PCM, 0, 44100, 0, 0, 8, 0}},
        {"six channels", {WAVE_FORMAT_PCM, 6, 44100, 264600, 6, 8, 0}},
        {"12 bits", {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 12, 0}},
        {"a rate MP3 has not", {WAVE_FORMAT_PCM, 2, 44000, 88000, 2, 8, 0}},
        {"rate 0", {WAVE_FORMAT_PCM, 2, 0, 0, 2, 8, 0}},
        {"block alignment of 16-bit stereo for 8-bit", {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 8, 0}},
        {"byte rate that disagrees", {WAVE_FORMAT_PCM, 2, 44100, 44100, 2, 8, 0}},
    };
    for (const auto& c : refused) EXPECT_TRUE(std::holds_alternative<std::string>(readCaptureFormat(&c.format))) << c.what;
    EXPECT_TRUE(std::holds_alternative<std::string>(readCaptureFormat(nullptr)));
}

// The record sits at the very end of readable memory: reading the 18 extra bytes its
// cbSize announces would fault.
TEST_F(RecorderTest, ExtraSizeIsNeverReadAsExtraBytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    void* area = ::mmap(nullptr, static_cast<std::size_t>(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(::mprotect(static_cast<char*>(area) + page, static_cast<std::size_t>(page), PROT_NONE), 0);
    auto* record = reinterpret_cast<WAVEFORMATEX*>(static_cast<char*>(area) + page - sizeof(WAVEFORMATEX));
    *record = radioFormat();

    HANDLE recording = arOpen(kRecordPath, record);
    EXPECT_NE(recording, nullptr);
    EXPECT_TRUE(arStart(recording));
    EXPECT_TRUE(arStop());
    EXPECT_TRUE(arClose());
    ::munmap(area, static_cast<std::size_t>(page) * 2);
}

TEST_F(RecorderTest, PathsOutsideThePhoneOrWithoutAFolderAreRefused) {
    const WAVEFORMATEX format = radioFormat();
    const struct {
        const wchar_t* path;
        DWORD error;
    } refused[] = {
        {L"RADIO-0000.mp3", ERROR_BAD_PATHNAME},
        {L"\\My Documents\\..\\..\\escape.mp3", ERROR_BAD_PATHNAME},
        {L"C:\\escape.mp3", ERROR_BAD_PATHNAME},
        {L"", ERROR_BAD_PATHNAME},
        {L"\\My Documents\\No Such Folder\\RADIO-0000.mp3", ERROR_PATH_NOT_FOUND},
        {kRecordFolder, ERROR_ACCESS_DENIED},  // a folder, not a file
    };
    for (const auto& c : refused) {
        SetLastError(0);
        EXPECT_EQ(arOpen(c.path, &format), nullptr) << text::toUtf8(c.path);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << text::toUtf8(c.path);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.mp3"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.mp3"));
    EXPECT_EQ(arOpen(nullptr, &format), nullptr);
    EXPECT_EQ(arOpen(kRecordPath, nullptr), nullptr);
    EXPECT_FALSE(std::filesystem::exists(hostPath()));  // nothing created by a refused format

    // A path too long for any buffer of the phone is refused without being read to its end.
    std::wstring longPath = L"\\My Documents\\" + std::wstring(5000, L'a');
    EXPECT_EQ(arOpen(longPath.c_str(), &format), nullptr);
}

TEST_F(RecorderTest, CallsOutOfOrderAreRefusedAndHarmless) {
    EXPECT_FALSE(arStop());
    EXPECT_FALSE(arClose());
    EXPECT_FALSE(arStart(nullptr));

    const WAVEFORMATEX format = radioFormat();
    HANDLE first = arOpen(kRecordPath, &format);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(arStop());  // opened, not capturing
    EXPECT_EQ(arOpen(L"\\My Documents\\FM Radio\\RADIO-0001.mp3", &format), nullptr);  // one at a time
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(arStart(reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(first) + 1)));
    EXPECT_TRUE(arStart(first));
    EXPECT_FALSE(arStart(first));
    EXPECT_TRUE(arClose());  // stops on its way
    EXPECT_FALSE(arStop());
    EXPECT_FALSE(arClose());
    EXPECT_FALSE(arStart(first));  // a closed recording's handle is dead

    HANDLE second = arOpen(L"\\My Documents\\FM Radio\\RADIO-0001.mp3", &format);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(arClose());  // never started: an empty, well-formed file
    EXPECT_TRUE(std::filesystem::exists(hostPath(L"\\My Documents\\FM Radio\\RADIO-0001.mp3")));
}

TEST_F(RecorderTest, AnExistingFileOfTheNameIsReplacedNotAppendedTo) {
    { std::ofstream(hostPath(), std::ios::binary) << std::string(100000, 'x'); }
    const WAVEFORMATEX format = radioFormat();
    ASSERT_TRUE(arStart(arOpen(kRecordPath, &format)));
    Sleep(300);
    EXPECT_TRUE(arClose());
    EXPECT_LT(std::filesystem::file_size(hostPath()), 100000u);
}

}  // namespace
}  // namespace tessaro::arecorder::testing
