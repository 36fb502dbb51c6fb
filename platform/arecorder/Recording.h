// One recording: the tap subscription, the hand-off queue, and the worker thread that
// encodes and writes.
//
// The timeline is the phone's clock (kernel::nowMs, virtual in tests): the recording
// holds exactly the time from start() to stop(). The tuner's sound fills it as it comes;
// where the sound falls more than kGapMs behind the clock (no receiver running, sound
// dropped while the disk was slow) the worker writes silence up to the clock, and sound
// that runs more than kMaxLeadMs ahead of it is dropped. At the end the sound is cut or
// padded to the stop time.
#pragma once

#include "platform/arecorder/CaptureFormat.h"
#include "platform/arecorder/Mp3Encoder.h"
#include "platform/arecorder/Mp3File.h"
#include "platform/arecorder/TapQueue.h"
#include "platform/audio/Audio.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::arecorder {

class Recording : public std::enable_shared_from_this<Recording> {
public:
    static constexpr std::uint64_t kGapMs = 250;
    static constexpr std::uint64_t kMaxLeadMs = 1000;
    // What the queue holds before the tuner's sound is dropped.
    static constexpr std::uint64_t kQueueMs = 2000;

    Recording(std::wstring devicePath, CaptureFormat format, std::unique_ptr<Mp3Encoder> encoder,
              std::unique_ptr<Mp3File> file);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Subscribes to the tap and starts the worker. Once.
    void start();
    // Ends the capture at this moment of the clock.
    void stop();
    // Has the worker finish the file; waits up to `wait` for it. True when the file is
    // complete. When the wait runs out the worker finishes on its own (false).
    bool close(std::chrono::milliseconds wait);

    bool started() const { return started_; }
    bool capturing() const { return capturing_.load(); }
    const std::wstring& devicePath() const { return devicePath_; }
    std::uint64_t msRecorded() const;
    std::uint64_t msDropped() const;
    std::uint64_t bytesWritten() const { return bytesWritten_.load(); }
    bool failed() const { return failed_.load(); }

private:
    void run();
    std::uint64_t wallFrames(std::uint64_t untilMs) const;
    // Takes the queued sound. While recording, a piece that would run more than
    // kMaxLeadMs ahead of the clock is dropped and counted; at the end the sound is cut
    // at `end` frames.
    void drain(std::optional<std::uint64_t> end);
    void pad(std::uint64_t toFrames);
    void encode(const std::int16_t* stereo, std::size_t frames);
    void write(std::span<const std::uint8_t> bytes);
    bool finishFile();

    const std::wstring devicePath_;
    const CaptureFormat format_;
    std::unique_ptr<Mp3Encoder> encoder_;
    std::unique_ptr<Mp3File> file_;
    TapQueue queue_;

    bool started_ = false;
    std::atomic<bool> capturing_{false};
    audio::TapId tap_ = 0;
    std::uint64_t startMs_ = 0;
    std::atomic<std::uint64_t> stopMs_{0};

    // Worker state; the counters are read by status().
    std::uint64_t framesEncoded_ = 0;
    std::atomic<std::uint64_t> framesPublished_{0};
    std::atomic<std::uint64_t> framesDroppedLate_{0};
    std::atomic<std::uint64_t> bytesWritten_{0};
    std::atomic<bool> failed_{false};
    std::vector<std::int16_t> stereo_;
    std::vector<std::int16_t> converted_;

    std::mutex lock_;
    std::condition_variable wake_;
    bool finish_ = false;
    bool done_ = false;
    bool complete_ = false;
    std::thread worker_;
};

}  // namespace tessaro::arecorder
