// A fresh device folder per test with the tuner reachable through "FMR1:", the format
// record the radio passes, and the recorder closed again whatever a test left open.
#pragma once

#include "drivers/fmr/FmrCodes.h"
#include "drivers/fmr/Receiver.h"
#include "platform/arecorder/ARecorder.h"
#include "platform/base/DeviceFolder.h"
#include "platform/devices/Devices.h"
#include "platform/files/Files.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessaro::arecorder::testing {

// 8-bit stereo at 44.1 kHz, with an extra size that no extra bytes back.
inline WAVEFORMATEX radioFormat() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 18}; }

inline constexpr const wchar_t* kRecordFolder = L"\\My Documents\\FM Radio";
inline constexpr const wchar_t* kRecordPath = L"\\My Documents\\FM Radio\\RADIO-0000.mp3";

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fmr::setSoundOutputEnabled(false);  // the tap is fed all the same, paced by the clock
        const char* base = std::getenv("TESSARO_DEVICE");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        folder = std::filesystem::path(base ? base : "/tmp/tessaro-test-device") / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        device::setFolder(folder);
        std::filesystem::create_directories(*files::toHostPath(kRecordFolder));
        writeAir("station 95.00 100 tone:1000 TONE\nstation 96.00 100 tone:440\n");
    }
    void TearDown() override {
        arClose();
        files::setStorageFull(false);
        if (tuner != INVALID_HANDLE_VALUE) CloseHandle(tuner);
        device::setFolder({});
    }

    void writeAir(const std::string& text) { std::ofstream(folder / "air.conf", std::ios::trunc) << text; }

    // The tuner powered in Europe, tuned and at full volume.
    void playStation(DWORD frequency) {
        tuner = CreateFileW(L"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(tuner, INVALID_HANDLE_VALUE);
        send(fmr::kPowerOn, 1);
        send(fmr::kTune, frequency);
        send(fmr::kSetVolume, fmr::kMaxVolume);
    }
    void send(DWORD code, DWORD argument) {
        DWORD answer = 0;
        ASSERT_TRUE(DeviceIoControl(tuner, code, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(argument)), 0,
                                    nullptr, 0, &answer, nullptr));
    }

    std::filesystem::path hostPath(const wchar_t* devicePath = kRecordPath) { return *files::toHostPath(devicePath); }

    std::filesystem::path folder;
    HANDLE tuner = INVALID_HANDLE_VALUE;
};

// Seconds of steady time since `start`.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tessaro::arecorder::testing
