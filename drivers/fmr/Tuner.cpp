#include "drivers/fmr/Tuner.h"

#include "drivers/fmr/Backends.h"
#include "drivers/fmr/FmrCodes.h"
#include "platform/base/ThisProcess.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <map>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr LPCWSTR kRDSKey = L"System\\State\\Velmora\\Tessaro\\RDS";

// Cross-process CANCELs are seen by polling the shared registers this often while a
// seek waits out a step.
constexpr DWORD kCancelPollMs = 5;

// The result is compared between processes through the shared registers, so it must depend on the
// characters alone. 0 is kept for the empty name; a computed 0 becomes 1.
std::uint32_t nameHash(const std::wstring& name) {
    if (name.empty()) return 0;
    std::uint32_t h = 2166136261u;
    for (wchar_t c : name) h = (h ^ static_cast<std::uint32_t>(c)) * 16777619u;
    return h == 0 ? 1 : h;
}

std::wstring nameOf(Backend& backend, const TunerRegisters& regs) {
    // A seeking flag left by a process that has died does not hide the name, since
    // seekInProgress() checks the seeker too.
    if (!regs.powered || seekInProgress(regs)) return {};
    return backend.nameAt(regs.frequency);
}

std::mutex& tunersLock() {
    static std::mutex lock;
    return lock;
}

// Weak entries let a tuner go with its last user; the next open of that folder then fills the
// entry again.
std::map<std::filesystem::path, std::weak_ptr<Tuner>>& tuners() {
    static std::map<std::filesystem::path, std::weak_ptr<Tuner>> table;
    return table;
}

}  // namespace

std::shared_ptr<Tuner> Tuner::forFolder(const std::filesystem::path& deviceFolder, std::string* error) {
    // Held across the open, so two threads cannot each build a tuner for one folder. Their wake
    // counts would be separate, and a CANCEL through one would not wake a seek in the other.
    std::lock_guard guard(tunersLock());
    auto& table = tuners();
    if (auto existing = table[deviceFolder].lock()) return existing;
    auto shared = SharedTuner::open(deviceFolder, error);
    if (!shared) return nullptr;
    std::shared_ptr<Tuner> tuner(new Tuner(deviceFolder, std::move(shared)));
    table[deviceFolder] = tuner;
    return tuner;
}

// trace_ reads the member folder_, as the parameter has been moved from by then; this relies on
// folder_ being declared first.
Tuner::Tuner(std::filesystem::path folder, std::unique_ptr<SharedTuner> shared)
    : folder_(std::move(folder)), shared_(std::move(shared)), trace_(folder_) {
    backend_ = createBackend(choice_, [this] { return air(); }, folder_);
    backend_->setNameListener([this] { republishName(); });
}

Tuner::~Tuner() = default;

bool Tuner::refreshAir(std::string* error) {
    const auto path = folder_ / "air.conf";
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    std::lock_guard guard(airLock_);
    if (air_ && !ec && stamp == airTime_) return true;
    auto result = loadAirFile(path);
    // On failure the old air and its time stay, so the file is parsed again on the next call.
    if (auto* failure = std::get_if<AirError>(&result)) {
        *error = failure->text();
        return false;
    }
    air_ = std::make_shared<const Air>(std::move(std::get<Air>(result)));
    airTime_ = std::filesystem::last_write_time(path, ec);
    return true;
}

std::shared_ptr<const Air> Tuner::air() const {
    std::lock_guard guard(airLock_);
    // Callers get a non-null snapshot: an empty Air before the first load, and afterwards one that
    // a later refresh replaces but does not alter.
    return air_ ? air_ : std::make_shared<const Air>();
}

bool Tuner::refreshBackend(std::string* error) {
    const auto path = choicePath(folder_);
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    {
        std::lock_guard guard(backendLock_);
        // A default time stands for "no readable time stamp", so a tuner.conf that stays absent
        // counts as unchanged and is not looked for again.
        if (choiceRead_ && (ec ? choiceTime_ == std::filesystem::file_time_type{} : stamp == choiceTime_)) return true;
    }
    auto result = readBackendChoice(folder_);
    // Neither choiceRead_ nor choiceTime_ is touched here, so a malformed file keeps reporting its
    // error on each call until it is corrected.
    if (auto* failure = std::get_if<std::string>(&result)) {
        *error = *failure;
        return false;
    }
    const BackendChoice& choice = std::get<BackendChoice>(result);
    std::shared_ptr<Backend> previous;
    {
        std::lock_guard guard(backendLock_);
        choiceRead_ = true;
        choiceTime_ = ec ? std::filesystem::file_time_type{} : stamp;
        // A file rewritten with the same choice updates the time only; the running back-end is not
        // restarted.
        if (choice == choice_ && backend_) return true;
        choice_ = choice;
        previous = std::move(backend_);
        backend_ = createBackend(choice_, [this] { return air(); }, folder_);
        backend_->setNameListener([this] { republishName(); });
    }
    // The old back-end lets go of its device when the receiver thread drops it (it may be
    // inside its render() right now).
    previous.reset();
    // Must come after backendLock_ is released: publishName() calls backend(), which locks that
    // same non-recursive mutex.
    republishName();
    return true;
}

std::shared_ptr<Backend> Tuner::backend() const {
    std::lock_guard guard(backendLock_);
    return backend_;
}

BackendChoice Tuner::backendChoice() const {
    std::lock_guard guard(backendLock_);
    return choice_;
}

// Takes the tuner lock itself, so a thread already holding it would deadlock here and must call
// publishName() instead.
void Tuner::republishName() {
    SharedTuner::Lock lock(*shared_);
    publishName(lock.regs(), false);
}

void Tuner::publishName(TunerRegisters& regs, bool force) {
    const std::wstring name = nameOf(*backend(), regs);
    const std::uint32_t hash = nameHash(name);
    if (!force && hash == regs.publishedName) return;
    // The hash is recorded only after a successful write, so a name that could not be stored is
    // tried again at the next call.
    if (SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kRDSKey, L"PSName", name.c_str()))) regs.publishedName = hash;
}

DWORD Tuner::command(DWORD code, DWORD argument, bool* served) {
    *served = true;
    // Handled before the lock below is taken: seek() locks for itself, and holding the lock
    // throughout would deadlock and shut out CANCEL.
    if (code == kSeek) {
        const DWORD answer = seek(argument != 0);
        trace_.append(code, std::to_string(argument), std::to_string(answer));
        return answer;
    }
    DWORD answer = 0;
    {
        SharedTuner::Lock lock(*shared_);
        TunerRegisters& regs = lock.regs();
        switch (code) {
        case kPowerOn: {
            regs.powered = 1;
            // Clearing the flag also ends a running seek, whose next check requires it to be set.
            regs.seeking = 0;
            regs.band = argument;
            const Band& band = bandForCode(argument);
            // The last frequency survives a power cycle if the new band contains it; otherwise the
            // band's lowest channel is tuned.
            if (regs.frequency < band.minFrequency || regs.frequency > band.maxFrequency)
                regs.frequency = band.minFrequency;
            publishName(regs, true);
            answer = 1;
            break;
        }
        case kPowerOff:
            regs.powered = 0;
            regs.seeking = 0;
            publishName(regs, false);
            answer = 1;
            break;
        case kTune: {
            const Band& band = bandForCode(regs.band);
            // A refused tune answers 0 and leaves both the frequency and a running seek as they
            // were.
            if (regs.powered && argument >= band.minFrequency && argument <= band.maxFrequency) {
                regs.frequency = argument;
                regs.seeking = 0;
                publishName(regs, false);
                answer = 1;
            }
            break;
        }
        case kGetFrequency:
            answer = regs.powered ? regs.frequency : 0;
            break;
        case kSetVolume:
            if (regs.powered) {
                // Too large a volume is clipped and still answered with 1, unlike the switches
                // below, which refuse values above 1.
                regs.volume = argument > kMaxVolume ? kMaxVolume : argument;
                answer = 1;
            }
            break;
        case kSetOutput:
        case kSetStereo:
        case kSetAF:
            if (regs.powered && argument <= 1) {
                (code == kSetOutput ? regs.output : code == kSetStereo ? regs.stereo : regs.af) = argument;
                answer = 1;
            }
            break;
        case kCancel:
            // The seeking flag is left to the seek itself, which sees the changed generation at
            // its next check, clears the flag and publishes the name. Without a seek this has no
            // effect on the tuner.
            ++regs.cancelGeneration;
            answer = 1;
            break;
        default:
            *served = false;
            break;
        }
    }
    // Anything that ends a seek also wakes one waiting out its step time in this process.
    if (code == kCancel || code == kPowerOff || code == kPowerOn || (code == kTune && answer == 1)) wakeSeeks();
    // FAILED marks unknown codes only; a known command that was refused is traced with its answer
    // 0.
    trace_.append(code, std::to_string(argument), *served ? std::to_string(answer) : "FAILED");
    return answer;
}

LONG Tuner::rssi() {
    LONG value = 0;
    // A live back-end may wait for its first measurement: not under the tuner lock.
    const TunerRegisters regs = shared_->snapshot();
    // Uses the frequency of the copy, so a tune arriving meanwhile does not change which channel
    // is measured.
    if (regs.powered) value = backend()->signalAt(regs.frequency);
    trace_.append(kGetRSSI, "-", std::to_string(value));
    return value;
}

void Tuner::wakeSeeks() {
    {
        std::lock_guard guard(wakeLock_);
        // A count rather than a flag, so several waiting seeks can each compare it with the value
        // they last saw.
        ++wakes_;
    }
    wake_.notify_all();
}

bool Tuner::waitStep(unsigned ms, std::uint64_t* seen) {
    std::unique_lock guard(wakeLock_);
    // A wake that came before the wait began also counts: the predicate is tested first and
    // returns at once.
    const bool woken = wake_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return wakes_ != *seen; });
    *seen = wakes_;
    return !woken;
}

void Tuner::endSeek(TunerRegisters& regs, std::uint32_t id) {
    // The id check protects a successor: when seek 7 was taken over by seek 8, seek 7 leaves the
    // flag alone.
    if (regs.seeking && regs.seekId == id) {
        regs.seeking = 0;
        publishName(regs, false);
    }
}

bool Tuner::stepOn(const std::function<bool(const TunerRegisters&)>& ours, std::uint32_t id, bool upwards,
                   DWORD* frequency) {
    SharedTuner::Lock lock(*shared_);
    TunerRegisters& regs = lock.regs();
    // Check and channel change share one hold of the lock, so no CANCEL or tune can slip in
    // between and be overwritten.
    if (!ours(regs)) {
        endSeek(regs, id);
        return false;
    }
    regs.frequency = nextChannel(bandForCode(regs.band), regs.frequency, upwards);
    *frequency = regs.frequency;
    return true;
}

DWORD Tuner::turnAtOnce(TunerRegisters& regs, const Air& air, Backend& backend, bool upwards, DWORD start) {
    const Band& band = bandForCode(regs.band);
    // At most one full turn of the band, ending back on the start channel.
    const DWORD channels = (band.maxFrequency - band.minFrequency) / band.spacing + 2;
    const auto signalAt = backend.signalReader();
    for (DWORD step = 0; step < channels; ++step) {
        regs.frequency = nextChannel(band, regs.frequency, upwards);
        if (signalAt(regs.frequency) > air.threshold) return 1;
        if (regs.frequency == start) return 0;
    }
    return 0;
}

DWORD Tuner::seek(bool upwards) {
    std::uint32_t generation = 0;
    std::uint32_t id = 0;
    DWORD start = 0;
    std::uint64_t seen = 0;
    {
        std::lock_guard guard(wakeLock_);
        seen = wakes_;
    }
    const auto air = this->air();
    const auto backend = this->backend();
    // Steps that take no time on an air that answers at once: the whole turn is done in the
    // hold that starts the seek, one instant for any other process. The RDS name is then
    // published once, for where the seek ends (a seek that comes back to its station
    // leaves the name as it was), instead of emptied and set again on every seek.
    const bool instant = air->seekStepMs == 0 && !backend->live();
    DWORD instantAnswer = 0;
    {
        SharedTuner::Lock lock(*shared_);
        TunerRegisters& regs = lock.regs();
        if (!regs.powered) return 0;
        // A new seek takes over from one still running (in any process): that one ends.
        if (seekInProgress(regs)) ++regs.cancelGeneration;
        generation = regs.cancelGeneration;
        id = ++regs.seekId;
        start = regs.frequency;
        regs.seeking = 1;
        regs.seekerPid = static_cast<std::uint32_t>(base::thisProcess());
        if (instant) {
            instantAnswer = turnAtOnce(regs, *air, *backend, upwards, start);
            regs.seeking = 0;
        }
        publishName(regs, false);
    }
    wakeSeeks();  // a seek of this process that was taken over looks now
    if (instant) return instantAnswer;
    {
        std::lock_guard guard(wakeLock_);
        seen = wakes_;
    }
    // Still this seek's turn: not cancelled, re-tuned, powered off or taken over.
    const auto ours = [&](const TunerRegisters& regs) {
        return regs.cancelGeneration == generation && regs.powered && regs.seeking && regs.seekId == id;
    };

    const Band& startBand = bandForCode(shared_->snapshot().band);
    // A device that seeks by itself does it in one go; a CANCEL meanwhile discards what
    // it found.
    const HardwareSeek hardware = backend->seekStation(start, upwards, startBand.code);
    if (hardware.offered) {
        SharedTuner::Lock lock(*shared_);
        TunerRegisters& regs = lock.regs();
        if (!ours(regs)) {
            endSeek(regs, id);
            return 0;
        }
        if (hardware.found) regs.frequency = hardware.frequency;
        regs.seeking = 0;
        publishName(regs, false);
        return hardware.found ? 1 : 0;
    }
    // At most one full turn of the band, ending back on the start channel.
    const DWORD channels = (startBand.maxFrequency - startBand.minFrequency) / startBand.spacing + 2;
    for (DWORD step = 0; step < channels; ++step) {
        // Wait out the step in slices, looking at the shared registers after each, so a
        // CANCEL from another process ends the seek within a slice.
        unsigned leftMs = air->seekStepMs;
        while (leftMs > 0) {
            const unsigned slice = leftMs < kCancelPollMs ? leftMs : kCancelPollMs;
            const bool elapsed = waitStep(slice, &seen);
            if (!ours(shared_->snapshot())) break;
            if (elapsed) leftMs -= slice;
        }
        DWORD frequency = 0;
        if (!stepOn(ours, id, upwards, &frequency)) return 0;
        // Measured outside the tuner lock: a live back-end may take a moment to answer.
        const bool found = backend->signalAt(frequency) > air->threshold;
        SharedTuner::Lock lock(*shared_);
        TunerRegisters& regs = lock.regs();
        if (!ours(regs)) {
            endSeek(regs, id);
            return 0;
        }
        if (found || regs.frequency == start) {
            regs.seeking = 0;
            publishName(regs, false);
            return found ? 1 : 0;
        }
    }
    SharedTuner::Lock lock(*shared_);
    if (lock.regs().seekId == id) {
        lock.regs().seeking = 0;
        publishName(lock.regs(), false);
    }
    return 0;
}

}  // namespace tessaro::fmr
