// The one tuner of the device: its registers live in a small file of the device folder
// (FMR1.state), mapped into every process that opens "FMR1:", and change only under the
// tuner lock, a process-shared robust mutex in the same file: uncontended it costs no
// system call, and a holder that dies (killed mid-command) hands it to the next taker.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaro::fmr {

struct TunerRegisters {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t powered;
    std::uint32_t band;       // band code as given to POWER_ON
    std::uint32_t frequency;  // 10 kHz units
    std::uint32_t volume;     // 0..30
    std::uint32_t output;     // 0 headset, 1 loudspeaker
    std::uint32_t stereo;
    std::uint32_t af;
    std::uint32_t seeking;           // a seek is stepping
    std::uint32_t cancelGeneration;  // bumped by each CANCEL
    std::uint32_t publishedName;     // hash of the RDS name last published, 0 = empty
    std::uint32_t seekerPid;         // the process whose seek set `seeking`
    std::uint32_t seekId;            // which seek owns `seeking` (one more per seek)
};

// A seek is running: `seeking` is set and the process that started it still exists (a
// seeker that was killed leaves the flag behind until the next tune or power change).
bool seekInProgress(const TunerRegisters& regs);

class SharedTuner {
public:
    // Maps the state file of the device folder, creating it with a new chip's registers.
    static std::unique_ptr<SharedTuner> open(const std::filesystem::path& deviceFolder, std::string* error);
    ~SharedTuner();
    SharedTuner(const SharedTuner&) = delete;
    SharedTuner& operator=(const SharedTuner&) = delete;

    // Holds the tuner lock for one command.
    class Lock {
    public:
        explicit Lock(SharedTuner& tuner);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        TunerRegisters& regs();

    private:
        SharedTuner& tuner_;
    };

    // A copy of the registers taken under the lock.
    TunerRegisters snapshot();

    struct File;  // the layout of FMR1.state

private:
    SharedTuner(int fd, File* file) : fd_(fd), file_(file) {}
    int fd_;
    File* file_;
};

}  // namespace tessaro::fmr
