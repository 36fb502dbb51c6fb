/*
 * Each render() call brings an open device into line with the tuner registers, fills one block of
 * sound, gathers RDS and signal into heard_, then sleeps for the block's length. ensureOpen()
 * opens the device on demand and must succeed before the tuning helpers touch device_. The cached
 * frequency_, volume_, muted_ and stereo_ let later blocks send only what has changed. signalAt()
 * and seekStation() move the same device from other threads; the next render() sees that
 * frequency_ differs from its registers and tunes back. Where both locks are needed, deviceLock_
 * is taken before lock_.
 */
#include "drivers/fmr/V4l2Backend.h"

#include "drivers/fmr/BandTable.h"
#include "drivers/fmr/ReceptionStatus.h"
#include "platform/audio/Audio.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

namespace tessaro::fmr {
namespace {

// render() asks for the device on every block, so a missing one would otherwise be reopened many
// times a second.
constexpr auto kRetryOpen = std::chrono::seconds(1);
constexpr auto kSignalEvery = std::chrono::milliseconds(200);
// One read takes up to 64 blocks, which is 16 RDS groups of four.
constexpr std::size_t kRdsReadBlocks = 64;

// readRds() drops invalid blocks before calling this, so the default serves block D.
RdsOffset offsetOf(std::uint8_t block) {
    switch (block & V4L2_RDS_BLOCK_MSK) {
    case V4L2_RDS_BLOCK_A: return RdsOffset::A;
    case V4L2_RDS_BLOCK_B: return RdsOffset::B;
    case V4L2_RDS_BLOCK_C: return RdsOffset::C;
    case V4L2_RDS_BLOCK_C_ALT: return RdsOffset::CPrime;
    default: return RdsOffset::D;
    }
}

}  // namespace

V4l2Backend::V4l2Backend(std::string path, V4l2Opener opener, std::filesystem::path statusFolder)
    : path_(std::move(path)), opener_(std::move(opener)), reporter_(std::move(statusFolder)) {}

V4l2Backend::~V4l2Backend() = default;

// On failure device_ stays null, the half-checked device is closed with the local pointer, and
// heard_ is cleared except for the problem text. Calls within the retry period fail without
// touching heard_, so the text stays readable.
bool V4l2Backend::ensureOpen() {
    if (device_) return true;
    const auto now = std::chrono::steady_clock::now();
    // A zero time means no attempt yet, or that idle() closed the device; either way the open goes
    // ahead at once.
    if (lastOpenTry_ != std::chrono::steady_clock::time_point{} && now - lastOpenTry_ < kRetryOpen) return false;
    lastOpenTry_ = now;
    std::string error;
    auto device = opener_(path_, &error);
    v4l2_capability caps{};
    v4l2_tuner tuner{};
    if (device && device->ioctl(VIDIOC_QUERYCAP, &caps) != 0) error = path_ + " answers no VIDIOC_QUERYCAP";
    // capabilities covers the whole physical device; device_caps, when flagged as present, covers
    // just this node.
    const std::uint32_t capabilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (device && error.empty() && !(capabilities & V4L2_CAP_TUNER)) error = path_ + " is not a radio tuner";
    if (device && error.empty() && device->ioctl(VIDIOC_G_TUNER, &tuner) != 0)
        error = path_ + ": " + std::string("VIDIOC_G_TUNER failed: ") + std::strerror(errno);
    if (device && error.empty() && tuner.type != V4L2_TUNER_RADIO) error = path_ + " is not a radio tuner";
    if (!error.empty() || !device) {
        std::lock_guard guard(lock_);
        heard_ = {};
        heard_.problem = error;
        return false;
    }
    device_ = std::move(device);
    capabilities_ = capabilities;
    tunerCapabilities_ = tuner.capability;
    // A low-capable tuner counts frequency in steps of 62.5 Hz, others in steps of 62.5 kHz. Every
    // conversion below depends on this factor.
    unitHz_ = (tuner.capability & V4L2_TUNER_CAP_LOW) ? 62.5 : 62500.0;
    // The new device's settings are unknown. These values match no real request, so the next
    // render() sends frequency, volume, mute and stereo again.
    frequency_ = 0;
    volume_ = muted_ = stereo_ = -1;
    rds_.reset();
    std::lock_guard guard(lock_);
    heard_.problem.clear();
    return true;
}

// Converts 10 kHz units to tuner units: 10170 (101.7 MHz) becomes 1627200 at 62.5 Hz, or 1627 at
// 62.5 kHz. On failure frequency_ keeps its old value, so render() tries again with the next
// block.
bool V4l2Backend::setFrequency(DWORD frequency) {
    v4l2_frequency f{};
    f.tuner = 0;
    f.type = V4L2_TUNER_RADIO;
    f.frequency = static_cast<std::uint32_t>(std::lround(frequency * 10000.0 / unitHz_));
    if (device_->ioctl(VIDIOC_S_FREQUENCY, &f) != 0) return false;
    tunedTo(frequency);
    return true;
}

DWORD V4l2Backend::readFrequency() {
    v4l2_frequency f{};
    f.tuner = 0;
    if (device_->ioctl(VIDIOC_G_FREQUENCY, &f) != 0) return 0;
    return static_cast<DWORD>(std::lround(f.frequency * unitHz_ / 10000.0));
}

// RDS gathered so far belongs to the previous station and must not mix with the new one. The zero
// lastSignal_ makes the next render() measure without waiting out kSignalEvery.
void V4l2Backend::tunedTo(DWORD frequency) {
    frequency_ = frequency;
    rds_.reset();
    lastSignal_ = {};
}

// A failed query gives 0 and leaves *stereo as it was. A raw signal of 32768 comes out as 50.
int V4l2Backend::readSignal(bool* stereo) {
    v4l2_tuner tuner{};
    tuner.index = 0;
    if (device_->ioctl(VIDIOC_G_TUNER, &tuner) != 0) return 0;
    if (stereo) *stereo = (tuner.rxsubchans & V4L2_TUNER_SUB_STEREO) != 0;
    // The interface's 0..65535 onto the tuner's 0..100.
    return static_cast<int>(std::clamp<long>(std::lround(tuner.signal * 100.0 / 65535.0), 0L, 100L));
}

void V4l2Backend::setControl(unsigned id, int value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    device_->ioctl(VIDIOC_S_CTRL, &control);  // a device without the control keeps its own
}

void V4l2Backend::applyVolume(unsigned volume, bool muted) {
    if (static_cast<int>(volume) != volume_) {
        v4l2_queryctrl query{};
        query.id = V4L2_CID_AUDIO_VOLUME;
        hardwareVolume_ = device_->ioctl(VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & V4L2_CTRL_FLAG_DISABLED);
        if (hardwareVolume_) {
            // Spreads 0..30 over the control's own range: with 0..255, volume 10 gives 255 * 10 /
            // 30 = 85.
            const long span = static_cast<long>(query.maximum) - query.minimum;
            setControl(V4L2_CID_AUDIO_VOLUME, static_cast<int>(query.minimum + span * std::min(volume, 30u) / 30));
        }
        volume_ = static_cast<int>(volume);
    }
    if (static_cast<int>(muted) != muted_) {
        setControl(V4L2_CID_AUDIO_MUTE, muted ? 1 : 0);
        muted_ = muted ? 1 : 0;
    }
}

bool V4l2Backend::readRds() {
    if (!(tunerCapabilities_ & V4L2_TUNER_CAP_RDS)) return false;
    const std::wstring before = rds_.ps();
    v4l2_rds_data blocks[kRdsReadBlocks];
    for (;;) {
        // Running out of blocks shows up here as -1, so a non-positive result is the normal end of
        // the loop.
        const ssize_t got = device_->read(blocks, sizeof blocks);
        if (got <= 0) break;
        const auto count = static_cast<std::size_t>(got) / sizeof(v4l2_rds_data);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& b = blocks[i];
            // A block the device could not correct is dropped.
            if ((b.block & V4L2_RDS_BLOCK_ERROR) || (b.block & V4L2_RDS_BLOCK_MSK) == V4L2_RDS_BLOCK_INVALID) continue;
            rds_.push({offsetOf(b.block), static_cast<std::uint16_t>((b.msb << 8) | b.lsb),
                       (b.block & V4L2_RDS_BLOCK_CORRECTED) != 0});
        }
        // A short read has emptied the queue; a full one may have left blocks behind.
        if (count < kRdsReadBlocks) break;
    }
    return rds_.ps() != before;
}

// The device lock is held through the settling time, so render() cannot retune before the
// measurement is taken. The device is left on this frequency.
int V4l2Backend::signalAt(DWORD frequency) {
    std::lock_guard device(deviceLock_);
    if (!ensureOpen()) return 0;
    if (frequency != frequency_) {
        if (!setFrequency(frequency)) return 0;
        if (const unsigned settle = device_->settleMs())
            std::this_thread::sleep_for(std::chrono::milliseconds(settle));
    }
    return readSignal(nullptr);
}

// The device lock is held until the seek ends, so render() waits for it and cannot pull the device
// back midway.
HardwareSeek V4l2Backend::seekStation(DWORD from, bool upwards, DWORD bandCode) {
    std::unique_lock device(deviceLock_);
    if (!ensureOpen() || !(capabilities_ & V4L2_CAP_HW_FREQ_SEEK)) return {};
    const Band& band = bandForCode(bandCode);
    if (from != frequency_) setFrequency(from);
    v4l2_hw_freq_seek seek{};
    seek.tuner = 0;
    seek.type = V4L2_TUNER_RADIO;
    seek.seek_upward = upwards ? 1 : 0;
    seek.wrap_around = (tunerCapabilities_ & V4L2_TUNER_CAP_HWSEEK_WRAP) ? 1 : 0;
    // The spacing goes in hertz (10 becomes 100000), while the limits below use the tuner's own
    // units.
    seek.spacing = band.spacing * 10000;
    if (tunerCapabilities_ & V4L2_TUNER_CAP_HWSEEK_PROG_LIM) {
        seek.rangelow = static_cast<std::uint32_t>(std::lround(band.minFrequency * 10000.0 / unitHz_));
        seek.rangehigh = static_cast<std::uint32_t>(std::lround(band.maxFrequency * 10000.0 / unitHz_));
    }
    HardwareSeek result;
    if (device_->ioctl(VIDIOC_S_HW_FREQ_SEEK, &seek) != 0) {
        // ENODATA: no station in the band. Anything else: the device cannot seek here,
        // so the tuner steps the band itself.
        if (errno != ENODATA) return {};
        result.offered = true;
        // The seek may have left the device elsewhere, so its position is read back instead of
        // assuming `from`.
        tunedTo(readFrequency());
        return result;
    }
    // The station found, on the band's grid.
    DWORD found = readFrequency();
    // Clamping first keeps the unsigned subtraction below from wrapping. Adding half a step then
    // rounds to the nearest channel: from 8750 with spacing 10, 10173 gives 8750 + 1428 / 10 * 10
    // = 10170.
    found = std::clamp(found, band.minFrequency, band.maxFrequency);
    found = band.minFrequency + (found - band.minFrequency + band.spacing / 2) / band.spacing * band.spacing;
    if (found != readFrequency()) setFrequency(found);
    tunedTo(found);
    result.offered = true;
    result.found = true;
    result.frequency = found;
    return result;
}

// Gives no name when the last block was heard on another frequency.
std::wstring V4l2Backend::nameAt(DWORD frequency) {
    std::lock_guard guard(lock_);
    return heard_.frequency == frequency ? heard_.ps : std::wstring();
}

Heard V4l2Backend::heard() {
    std::lock_guard guard(lock_);
    return heard_;
}

void V4l2Backend::render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) {
    // Silence is the starting point: it covers a device that will not open and the tail of a block
    // that readAudio() fills only in part.
    std::fill(out, out + frames * audio::kChannels, std::int16_t{0});
    bool nameChangedNow = false;
    bool scaleVolume = false;
    {
        std::lock_guard device(deviceLock_);
        if (ensureOpen()) {
            if (regs.frequency != frequency_) setFrequency(regs.frequency);
            if (static_cast<int>(regs.stereo != 0) != stereo_) {
                v4l2_tuner tuner{};
                tuner.index = 0;
                tuner.audmode = regs.stereo ? V4L2_TUNER_MODE_STEREO : V4L2_TUNER_MODE_MONO;
                device_->ioctl(VIDIOC_S_TUNER, &tuner);
                // Recorded whatever the ioctl returned, so a device that refuses the mode is not
                // asked again on every block.
                stereo_ = regs.stereo != 0;
            }
            applyVolume(regs.volume, !sounding);
            // What the device's capture has heard is read even while nothing sounds, so
            // that it never plays late; the chip's own volume control is in that sound.
            if (device_->readAudio(out, frames) < 0 || !sounding)
                std::fill(out, out + frames * audio::kChannels, std::int16_t{0});
            scaleVolume = !hardwareVolume_;
            readRds();
            const auto now = std::chrono::steady_clock::now();
            std::lock_guard guard(lock_);
            if (now - lastSignal_ >= kSignalEvery) {
                lastSignal_ = now;
                heard_.signal = readSignal(&heard_.stereo);
                // With stereo switched off in the registers, a stereo broadcast is still reported
                // as mono.
                heard_.stereo = heard_.stereo && regs.stereo;
            }
            // Has to be compared before heard_ is overwritten. A retune counts as a change even if
            // both names are equal.
            nameChangedNow = heard_.ps != rds_.ps() || heard_.frequency != frequency_;
            heard_.frequency = frequency_;
            heard_.rdsSync = rds_.groups() > 0;
            heard_.pi = rds_.pi();
            heard_.pty = rds_.pty();
            heard_.ps = rds_.ps();
            heard_.radiotext = rds_.radiotext();
        }
    }
    if (scaleVolume) {
        const int volume = static_cast<int>(std::min(regs.volume, 30u));
        // Software volume: at 15, a sample of 30000 becomes 30000 * 15 / 30 = 15000. The product
        // is an int, so it cannot overflow.
        for (std::size_t i = 0; i < frames * audio::kChannels; ++i)
            out[i] = static_cast<std::int16_t>(out[i] * volume / 30);
    }
    // Both locks are released by now; heard() and nameAt() take lock_, which is not recursive, so
    // calling them with it held would deadlock.
    if (nameChangedNow) nameChanged();
    reportHeard(nameChangedNow);  // a new name is shown at once
    // This thread keeps the block's time (the capture, where there is one, follows it).
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(frames * 1e6 / audio::kSampleRate)));
}

// Mutes before closing, since the device may play on a line of its own. Does nothing when no
// device is open, so repeated calls are harmless.
void V4l2Backend::idle() {
    bool hadName = false;
    {
        std::lock_guard device(deviceLock_);
        if (!device_) return;
        setControl(V4L2_CID_AUDIO_MUTE, 1);
        device_.reset();
        lastOpenTry_ = {};
        rds_.reset();
        std::lock_guard guard(lock_);
        hadName = !heard_.ps.empty();
        heard_ = {};
    }
    if (hadName) nameChanged();
    reportHeard(true);
}

// Call without lock_ held, because the callback takes it through heard().
void V4l2Backend::reportHeard(bool force) {
    reporter_.report([this] { return heard(); }, force);
}

}  // namespace tessaro::fmr
