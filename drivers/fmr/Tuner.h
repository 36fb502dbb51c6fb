// The tuner chip of one device as one process sees it: the shared registers, the air it
// receives and the command trace. Every command takes the tuner lock for its own length
// only; a seek takes it once per step, so a CANCEL (or any other command) gets through
// while it runs.
#pragma once

#include "drivers/fmr/Air.h"
#include "drivers/fmr/Backend.h"
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/BandTable.h"
#include "drivers/fmr/TunerState.h"
#include "drivers/fmr/Trace.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tessaro::fmr {

class Tuner {
public:
    // The tuner of a device folder, shared by every open of this process.
    static std::shared_ptr<Tuner> forFolder(const std::filesystem::path& deviceFolder, std::string* error);
    ~Tuner();

    // Re-reads air.conf when it changed since the last look; false with the error text
    // (naming the line) when the file is malformed.
    bool refreshAir(std::string* error);
    std::shared_ptr<const Air> air() const;

    // Re-reads the back-end choice (tuner.conf) when it changed since the last look and
    // switches to it; false with the error text when the file is malformed (the back-end
    // in use stays).
    bool refreshBackend(std::string* error);
    std::shared_ptr<Backend> backend() const;
    BackendChoice backendChoice() const;

    // One command with its argument; the answer word. Unknown codes are not served
    // (served = false).
    DWORD command(DWORD code, DWORD argument, bool* served);
    // The signal strength at the tuned frequency (0 while off).
    LONG rssi();

    TunerRegisters registers() { return shared_->snapshot(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    Tuner(std::filesystem::path folder, std::unique_ptr<SharedTuner> shared);
    DWORD seek(bool upwards);
    // A seek whose steps take no time, done under the tuner lock the seek started with:
    // 1 on a station, 0 back at `start` having found none.
    static DWORD turnAtOnce(TunerRegisters& regs, const Air& air, Backend& backend, bool upwards, DWORD start);
    // One seek step under the tuner lock: false (and the seek ended) when the seek is no
    // longer `ours`; otherwise the next channel is tuned and returned in *frequency.
    bool stepOn(const std::function<bool(const TunerRegisters&)>& ours, std::uint32_t id, bool upwards,
                DWORD* frequency);
    void endSeek(TunerRegisters& regs, std::uint32_t id);
    // Publishes the RDS name of what is tuned now (empty while off or seeking), when it
    // differs from what was published last. Called with the tuner lock held.
    void publishName(TunerRegisters& regs, bool force);
    // Waits up to `ms` for a command of this process that may end a seek; true when the
    // time passed without one. `seen` is the wake count the caller last looked at.
    bool waitStep(unsigned ms, std::uint64_t* seen);
    void wakeSeeks();
    // The back-end heard a new name on the tuned channel.
    void republishName();

    const std::filesystem::path folder_;
    std::unique_ptr<SharedTuner> shared_;
    TraceFile trace_;
    mutable std::mutex airLock_;
    std::shared_ptr<const Air> air_;
    std::filesystem::file_time_type airTime_{};
    mutable std::mutex backendLock_;
    std::shared_ptr<Backend> backend_;
    BackendChoice choice_;
    bool choiceRead_ = false;
    std::filesystem::file_time_type choiceTime_{};
    // Seek step times are the chip's own time, kept by the steady clock (not the
    // program's clock), so a seek finishes by itself also while a test holds a virtual clock.
    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;
};

}  // namespace tessaro::fmr
