/*
 * Plays a V4L2 radio for the tests, answering tuner, seek, control, audio and RDS calls from a
 * FakeRadio. The opener makes devices for one path that share that FakeRadio, so frequency,
 * volume, log and stream positions carry over from one open to the next. Each public call holds
 * the radio's lock to its end, and the private helpers rely on that. A request that succeeds is
 * logged; a refused one sets errno and returns -1 without an entry, except a seek that finds
 * nothing, which does both.
 */
#include "tests/drivers/fmr/FakeRadioDevice.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tessaro::fmr::testing {
namespace {

// Frequencies are in units of 62.5 Hz, as V4L2_TUNER_CAP_LOW announces, so the band runs from
// 1216000 to 1728000.
constexpr std::uint32_t kLow = static_cast<std::uint32_t>(76000000 / 62.5);
constexpr std::uint32_t kHigh = static_cast<std::uint32_t>(108000000 / 62.5);
constexpr int kVolumeMax = 15;

// 10 kHz is exactly 160 units, so nothing is lost to rounding: 9830 becomes 1572800. Lookups by
// equality depend on this.
std::uint32_t toUnits(std::uint32_t tenKhz) { return static_cast<std::uint32_t>(tenKhz * 10000.0 / 62.5); }

int fail(int error) {
    errno = error;
    return -1;
}

class FakeDevice final : public V4l2Device {
public:
    explicit FakeDevice(std::shared_ptr<FakeRadio> radio) : keep_(std::move(radio)), radio_(*keep_) {}

    int ioctl(unsigned long request, void* argument) override {
        std::lock_guard guard(radio_.lock);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* caps = static_cast<v4l2_capability*>(argument);
            *caps = {};
            std::strcpy(reinterpret_cast<char*>(caps->driver), "fake-radio");
            // The seek capability follows the same switch that makes the seek request fail with
            // ENOTTY, so what is announced and what works agree.
            caps->device_caps = V4L2_CAP_TUNER | V4L2_CAP_RADIO | V4L2_CAP_RDS_CAPTURE | V4L2_CAP_READWRITE |
                                (radio_.hardwareSeek ? V4L2_CAP_HW_FREQ_SEEK : 0);
            caps->capabilities = caps->device_caps | V4L2_CAP_DEVICE_CAPS;
            return logged("QUERYCAP");
        }
        case VIDIOC_G_TUNER: {
            auto* tuner = static_cast<v4l2_tuner*>(argument);
            // The index has to be read before the struct is cleared. Zero is the only one
            // accepted, so clearing leaves it right.
            if (tuner->index != 0) return fail(EINVAL);
            const FakeStation* station = tuned();
            *tuner = {};
            tuner->type = V4L2_TUNER_RADIO;
            tuner->capability = V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS |
                                V4L2_TUNER_CAP_RDS_BLOCK_IO | V4L2_TUNER_CAP_HWSEEK_BOUNDED |
                                V4L2_TUNER_CAP_HWSEEK_WRAP;
            tuner->rangelow = kLow;
            tuner->rangehigh = kHigh;
            tuner->audmode = radio_.audmode;
            tuner->rxsubchans = V4L2_TUNER_SUB_MONO;
            // Stereo is reported only if the station sends it and the tuner is not set to mono.
            if (station && station->stereo && radio_.audmode == V4L2_TUNER_MODE_STEREO)
                tuner->rxsubchans |= V4L2_TUNER_SUB_STEREO;
            if (station && !station->rdsGroups.empty()) tuner->rxsubchans |= V4L2_TUNER_SUB_RDS;
            tuner->signal = station ? station->signal : 1200;  // a little noise between stations
            return logged("G_TUNER");
        }
        case VIDIOC_S_TUNER: {
            auto* tuner = static_cast<v4l2_tuner*>(argument);
            if (tuner->index != 0) return fail(EINVAL);
            // Any mode other than mono is taken as stereo, and the log shows the mode kept, not
            // the one asked for.
            radio_.audmode = tuner->audmode == V4L2_TUNER_MODE_MONO ? V4L2_TUNER_MODE_MONO : V4L2_TUNER_MODE_STEREO;
            return logged("S_TUNER " + std::to_string(radio_.audmode));
        }
        case VIDIOC_G_FREQUENCY: {
            auto* f = static_cast<v4l2_frequency*>(argument);
            if (f->tuner != 0) return fail(EINVAL);
            f->type = V4L2_TUNER_RADIO;
            f->frequency = radio_.frequency;
            return logged("G_FREQUENCY");
        }
        case VIDIOC_S_FREQUENCY: {
            auto* f = static_cast<v4l2_frequency*>(argument);
            if (f->tuner != 0 || f->type != V4L2_TUNER_RADIO) return fail(EINVAL);
            // A frequency outside the band moves to the nearer edge instead of failing: 60 MHz,
            // 960000 units, ends at 1216000, and that is what the log shows.
            retune(std::clamp(f->frequency, kLow, kHigh));
            return logged("S_FREQUENCY " + std::to_string(radio_.frequency));
        }
        case VIDIOC_S_HW_FREQ_SEEK: {
            if (!radio_.hardwareSeek) return fail(ENOTTY);
            auto* seek = static_cast<v4l2_hw_freq_seek*>(argument);
            if (seek->tuner != 0 || seek->type != V4L2_TUNER_RADIO) return fail(EINVAL);
            // With no spacing given the step is 100 kHz, which is 1600 units.
            const std::uint32_t step =
                static_cast<std::uint32_t>((seek->spacing ? seek->spacing : 100000) / 62.5);
            const std::uint32_t start = radio_.frequency;
            std::uint32_t at = start;
            for (;;) {
                // The step is taken before the first look, so a seek never stops on the station it
                // starts from without moving.
                if (seek->seek_upward) {
                    at += step;
                    if (at > kHigh) {
                        if (!seek->wrap_around) break;
                        at = kLow;
                    }
                } else {
                    // Compared before subtracting, so the value neither leaves the band nor wraps
                    // below zero; from exactly one step above the low edge the edge itself is
                    // still visited.
                    if (at < kLow + step) {
                        if (!seek->wrap_around) break;
                        at = kHigh;
                    } else {
                        at -= step;
                    }
                }
                if (at == start) break;
                // A station is found only when a step lands exactly on it: going up from 76.00 MHz
                // by 100 kHz, one at 98.35 is passed over.
                const FakeStation* station = stationAt(at);
                if (station && station->signal > radio_.seekThreshold) {
                    retune(at);
                    return logged("S_HW_FREQ_SEEK -> " + std::to_string(at));
                }
            }
            // The frequency stays as it was. errno is set after the log entry, so that making the
            // entry cannot change it.
            logged("S_HW_FREQ_SEEK -> none");
            return fail(ENODATA);
        }
        case VIDIOC_QUERYCTRL: {
            auto* query = static_cast<v4l2_queryctrl*>(argument);
            // The struct carries the question in and the answer out, so the id is saved before the
            // clearing and put back after it.
            const std::uint32_t id = query->id;
            if (id != V4L2_CID_AUDIO_VOLUME && id != V4L2_CID_AUDIO_MUTE) return fail(EINVAL);
            // Without a volume control the radio answers as if the id did not exist, and S_CTRL
            // refuses it the same way.
            if (id == V4L2_CID_AUDIO_VOLUME && !radio_.volumeControl) return fail(EINVAL);
            *query = {};
            query->id = id;
            query->type = id == V4L2_CID_AUDIO_MUTE ? V4L2_CTRL_TYPE_BOOLEAN : V4L2_CTRL_TYPE_INTEGER;
            query->maximum = id == V4L2_CID_AUDIO_MUTE ? 1 : kVolumeMax;
            query->step = 1;
            return logged("QUERYCTRL");
        }
        case VIDIOC_S_CTRL: {
            auto* control = static_cast<v4l2_control*>(argument);
            if (control->id == V4L2_CID_AUDIO_VOLUME && radio_.volumeControl) {
                // Out of range is refused, not clamped: 15 is accepted, 16 is not.
                if (control->value < 0 || control->value > kVolumeMax) return fail(ERANGE);
                radio_.volume = control->value;
                return logged("VOLUME " + std::to_string(control->value));
            }
            if (control->id == V4L2_CID_AUDIO_MUTE) {
                radio_.mute = control->value ? 1 : 0;
                return logged("MUTE " + std::to_string(radio_.mute));
            }
            return fail(EINVAL);
        }
        default:
            return fail(ENOTTY);
        }
    }

    // A capture that keeps up: every call hands over the frames asked for.
    long readAudio(std::int16_t* out, std::size_t frames) override {
        std::lock_guard guard(radio_.lock);
        if (!radio_.audioCapture) return -1;
        const FakeStation* station = tuned();
        // The full setting of 15 gives a peak of 12000 and a setting of 5 gives 4000, both well
        // within 16 bits. Without a volume control the level stays full.
        const double chipVolume = radio_.volumeControl ? radio_.volume / static_cast<double>(kVolumeMax) : 1.0;
        const double level = radio_.mute ? 0.0 : 12000.0 * chipVolume;
        // audioAt counts frames across calls, so the tone goes on without a jump where one buffer
        // ends and the next begins.
        for (std::size_t i = 0; i < frames; ++i, ++radio_.audioAt) {
            const double t = static_cast<double>(radio_.audioAt) / 22050.0;
            const auto side = [&](double hz) -> std::int16_t {
                return hz > 0 ? static_cast<std::int16_t>(level * std::sin(2 * M_PI * hz * t)) : 0;
            };
            // Samples are interleaved left then right, so `out` needs room for twice as many
            // values as frames. Between stations both sides are silent.
            out[2 * i] = side(station ? station->leftHz : 0);
            out[2 * i + 1] = side(station ? station->rightHz : 0);
        }
        return static_cast<long>(frames);
    }

    ssize_t read(void* buffer, std::size_t bytes) override {
        std::lock_guard guard(radio_.lock);
        const FakeStation* station = tuned();
        // The same answer as a non-blocking read with nothing waiting; a buffer too small for one
        // block gets it as well.
        if (!station || station->rdsGroups.empty() || bytes < sizeof(v4l2_rds_data)) return fail(EAGAIN);
        // A few blocks a call, as they arrive on the air.
        const std::size_t count = std::min<std::size_t>(bytes / sizeof(v4l2_rds_data), 6);
        auto* out = static_cast<v4l2_rds_data*>(buffer);
        // A group is four blocks of 26 bits. With two groups there are eight blocks, so position
        // 13 wraps to 5: the second group, block B.
        const std::size_t blocks = station->rdsGroups.size() * 4;
        for (std::size_t i = 0; i < count; ++i, ++radio_.rdsAt) {
            const std::size_t at = radio_.rdsAt % blocks;
            const auto& group = station->rdsGroups[at / 4];
            const std::size_t place = at % 4;
            std::uint16_t data = 0;
            // Takes the 16 data bits, most significant first; the 10 check bits that follow them
            // are not handed over.
            for (std::size_t bit = 0; bit < 16; ++bit) data = static_cast<std::uint16_t>((data << 1) | group[place * 26 + bit]);
            // Block C of a B group carries the C' offset: its check word tells.
            std::uint8_t id = static_cast<std::uint8_t>(place);
            if (place == 2 && isCPrime(group)) id = V4L2_RDS_BLOCK_C_ALT;
            out[i].lsb = static_cast<std::uint8_t>(data);
            out[i].msb = static_cast<std::uint8_t>(data >> 8);
            // The block's name goes into the low three bits and again into the next three, as the
            // one received: block C gives 2 | 2 << 3, which is 18.
            out[i].block = static_cast<std::uint8_t>(id | (id << 3));
            // Zero turns damage off. With 5, the blocks at positions 4, 9 and 14 are hit, counted
            // from the last tuning and across calls.
            if (radio_.corruptEvery && radio_.rdsAt % radio_.corruptEvery == radio_.corruptEvery - 1) {
                out[i].lsb ^= 0x5A;  // damaged beyond the device's correction
                out[i].block |= V4L2_RDS_BLOCK_ERROR;
            }
        }
        return static_cast<ssize_t>(count * sizeof(v4l2_rds_data));
    }

private:
    // Block B starts at bit 26 of the group with its highest bit first, so offset 4 is bit 15 - 4
    // = 11.
    static bool isCPrime(const std::vector<bool>& group) {
        // Version B groups have bit 11 of block B set.
        return group[26 + 4];
    }
    const FakeStation* stationAt(std::uint32_t units) const {
        for (const auto& s : radio_.stations)
            if (toUnits(s.frequency) == units) return &s;
        return nullptr;
    }
    const FakeStation* tuned() const { return stationAt(radio_.frequency); }
    // Starting again at zero makes a newly tuned station begin with block A of its first group;
    // setting the same frequency again does so too.
    void retune(std::uint32_t units) {
        radio_.frequency = units;
        radio_.rdsAt = 0;
    }
    int logged(const std::string& entry) {
        radio_.log.push_back(entry);
        return 0;
    }

    // Has to stay declared before radio_: members are initialised in this order, and radio_ is
    // bound to the object this one keeps alive.
    std::shared_ptr<FakeRadio> keep_;
    FakeRadio& radio_;
};

}  // namespace

V4l2Opener fakeRadioOpener(std::shared_ptr<FakeRadio> radio, const std::string& path) {
    // The function holds its own share of the radio, so it can be called after the caller has let
    // go of theirs.
    return [radio, path](const std::string& asked, std::string* error) -> std::unique_ptr<V4l2Device> {
        if (asked != path) {
            *error = "cannot open " + asked + ": No such file or directory";
            return nullptr;
        }
        {
            std::lock_guard guard(radio->lock);
            // Counts only opens that succeed, since a wrong path has returned by now.
            ++radio->opens;
        }
        return std::make_unique<FakeDevice>(radio);
    };
}

}  // namespace tessaro::fmr::testing
