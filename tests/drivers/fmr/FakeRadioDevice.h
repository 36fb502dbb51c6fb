// A radio device node as the kernel's V4L2 radio interface documents it, for the v4l2
// back-end's tests: VIDIOC_QUERYCAP, G/S_TUNER (62.5 Hz units, signal 0..65535,
// rxsubchans), G/S_FREQUENCY (clamped to the tuner's range), S_HW_FREQ_SEEK (ENODATA
// when the band holds no station), QUERYCTRL/G_CTRL/S_CTRL for volume and mute, and
// read() of v4l2_rds_data blocks (EAGAIN when none is waiting), and, when it has one, an
// audio capture as a USB radio's sound card gives it: the tuned station's tones after the
// chip's volume and mute, silence between stations. It keeps a log of the requests it
// served.
#pragma once

#include "drivers/fmr/V4l2Device.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro::fmr::testing {

struct FakeStation {
    std::uint32_t frequency;  // 10 kHz units
    int signal;               // 0..65535
    bool stereo;
    std::vector<std::vector<bool>> rdsGroups;  // 104-bit groups, empty: no RDS
    double leftHz = 0, rightHz = 0;            // its sound on the audio capture (0: silence)
};

struct FakeRadio {
    bool hardwareSeek = true;
    int seekThreshold = 16000;
    unsigned corruptEvery = 7;  // every Nth RDS block is handed over flagged as an error
    bool audioCapture = false;  // a sound card beside the tuner
    bool volumeControl = true;  // V4L2_CID_AUDIO_VOLUME offered
    std::vector<FakeStation> stations;

    std::mutex lock;
    std::uint32_t frequency = 87500000 / 62.5;  // tuner units
    std::uint32_t audmode = 1;                  // V4L2_TUNER_MODE_STEREO
    int volume = 8;
    int mute = 0;
    unsigned opens = 0;
    std::size_t rdsAt = 0;  // next block of the tuned station's stream
    std::uint64_t audioAt = 0;  // frames captured so far
    std::vector<std::string> log;

};

// The opener to install with setV4l2Opener: it opens `path` as a device of `radio`. The
// devices keep the radio alive (a receiver may hold one a moment after a test).
V4l2Opener fakeRadioOpener(std::shared_ptr<FakeRadio> radio, const std::string& path = "/dev/radio0");

}  // namespace tessaro::fmr::testing
