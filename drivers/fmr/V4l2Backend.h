// A V4L2 radio device (/dev/radioN) behind "FMR1:": the device tunes, measures the signal
// (VIDIOC_G_TUNER), seeks by itself where it offers VIDIOC_S_HW_FREQ_SEEK (the tuner
// steps the band otherwise), takes the volume, mute and stereo controls, and hands over
// RDS blocks through read(), which our RdsDecoder decodes. Where the device has an audio
// capture (the sound card of a USB radio) its sound goes into the phone's audio path like
// the other back-ends' (so the loudspeaker and the recorder get it), with the volume in
// software when the device has no volume control; otherwise it plays on the device's own
// line and the phone's audio path gets silence.
//
// Threads: every device call is made under the device lock, from the receiver thread
// (render, idle) or a command thread (signalAt, seekStation); what is heard is read under
// a lock of its own.
#pragma once

#include "drivers/fmr/ReceptionStatus.h"

#include "drivers/fmr/Backend.h"
#include "drivers/fmr/RdsDecoder.h"
#include "drivers/fmr/V4l2Device.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tessaro::fmr {

class V4l2Backend final : public Backend {
public:
    V4l2Backend(std::string path, V4l2Opener opener, std::filesystem::path statusFolder);
    ~V4l2Backend() override;

    bool live() const override { return true; }
    int signalAt(DWORD frequency) override;
    std::wstring nameAt(DWORD frequency) override;
    HardwareSeek seekStation(DWORD from, bool upwards, DWORD bandCode) override;
    void render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) override;
    void idle() override;
    Heard heard() override;

private:
    // With the device lock held.
    bool ensureOpen();
    bool setFrequency(DWORD frequency);
    DWORD readFrequency();
    int readSignal(bool* stereo);
    void setControl(unsigned id, int value);
    void applyVolume(unsigned volume, bool muted);
    // Reads the waiting RDS blocks into the decoder; true when the name changed.
    bool readRds();
    void tunedTo(DWORD frequency);
    void reportHeard(bool force);

    const std::string path_;
    V4l2Opener opener_;
    HeardReporter reporter_;

    std::mutex deviceLock_;
    std::unique_ptr<V4l2Device> device_;
    std::chrono::steady_clock::time_point lastOpenTry_{};
    std::uint32_t capabilities_ = 0;  // of the device
    std::uint32_t tunerCapabilities_ = 0;
    double unitHz_ = 62.5;
    DWORD frequency_ = 0;  // what the device is tuned to (10 kHz units), 0 unknown
    int volume_ = -1;      // last set (0..30), -1 unknown
    int muted_ = -1;
    bool hardwareVolume_ = false;  // the device has a volume control
    int stereo_ = -1;
    RdsDecoder rds_;
    std::chrono::steady_clock::time_point lastSignal_{};

    mutable std::mutex lock_;
    Heard heard_;
};

}  // namespace tessaro::fmr
