/*
 * Decodes a whole MP3 into interleaved 16-bit samples and measures the result. decodeMp3 takes the
 * length three ways: the library's figure before a scan, the one after it, and one computed from
 * the raw header bytes, so that a test can compare them. The sample helpers then work on the
 * decoded data: side cuts one channel out by time, and rms and pitchHz reduce such a cut to a
 * level and a frequency.
 */
#include "tests/platform/arecorder/DecodedMp3.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace tessaro::arecorder::testing {
namespace {

// Widened before shifting, because a byte of 0x80 or more shifted by 24 would overflow a signed
// int.
std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The duration the file's first frame claims: an "Info" or "Xing" header with its frame
// count, and the LAME extension's encoder delay and padding.
double infoFrameSeconds(const std::filesystem::path& file, long rate, int mpegVersion) {
    unsigned char head[512] = {};
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
    // The tag's distance from the 4-byte frame header varies with version and channel mode, so it
    // is searched for. The bound keeps the last byte read, at + 143, inside the buffer.
    for (std::size_t at = 4; at + 144 < sizeof head; ++at) {
        if (std::memcmp(head + at, "Info", 4) != 0 && std::memcmp(head + at, "Xing", 4) != 0) continue;
        // Bit 0 of the flags says that a frame count follows; without it the next field is
        // something else.
        if ((bigEndian32(head + at + 4) & 1u) == 0) return 0;
        const double frames = bigEndian32(head + at + 8);
        const unsigned char* gap = head + at + 141;
        // Two 12-bit numbers share three bytes: 24 05 28 in hex gives delay 0x240 = 576 and
        // padding 0x528 = 1320.
        const int delay = gap[0] << 4 | gap[1] >> 4;
        const int padding = (gap[1] & 0x0F) << 8 | gap[2];
        const double perFrame = mpegVersion == 0 ? 1152 : 576;
        return std::max(0.0, frames * perFrame - delay - padding) / static_cast<double>(rate);
    }
    return 0;
}

}  // namespace

std::vector<std::int16_t> DecodedMp3::side(int channel, double fromSeconds, double toSeconds) const {
    std::vector<std::int16_t> out;
    // Also catches a result that was never opened: its 0 channels would otherwise divide by zero
    // below.
    if (channel < 0 || channel >= channels) return out;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // Both ends are clamped to the decoded frames and the end is exclusive; a reversed range comes
    // out empty.
    const auto from = std::min(frames, static_cast<std::size_t>(std::max(0.0, fromSeconds) * static_cast<double>(rate)));
    const auto to = std::min(frames, static_cast<std::size_t>(std::max(0.0, toSeconds) * static_cast<double>(rate)));
    const auto stride = static_cast<std::size_t>(channels);
    for (std::size_t i = from; i < to; ++i) out.push_back(samples[i * stride + static_cast<std::size_t>(channel)]);
    return out;
}

DecodedMp3 decodeMp3(const std::filesystem::path& file) {
    DecodedMp3 result;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return result;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle, file.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        return result;
    }
    int encoding = 0;
    if (mpg123_getformat(handle, &result.rate, &result.channels, &encoding) != MPG123_OK) {
        mpg123_close(handle);
        mpg123_delete(handle);
        return result;
    }
    // Pins the output to signed 16-bit, which the cast of the read buffer below relies on.
    mpg123_format_none(handle);
    mpg123_format(handle, result.rate, result.channels, MPG123_ENC_SIGNED_16);
    result.opened = true;

    mpg123_frameinfo info{};
    if (mpg123_info(handle, &info) == MPG123_OK) {
        result.mpegVersion = static_cast<int>(info.version);
        result.layer = info.layer;
        result.bitrateKbps = info.bitrate;
        result.constantBitrate = info.vbr == MPG123_CBR;
    }
    result.infoSeconds = infoFrameSeconds(file, result.rate, result.mpegVersion);
    // Must be asked before the scan, which replaces the library's estimate with a counted length.
    const off_t shown = mpg123_length(handle);
    if (shown > 0) result.playerSeconds = static_cast<double>(shown) / static_cast<double>(result.rate);
    if (mpg123_scan(handle) == MPG123_OK) {
        const off_t scanned = mpg123_length(handle);
        if (scanned > 0) result.scannedSeconds = static_cast<double>(scanned) / static_cast<double>(result.rate);
    }
    mpg123_seek(handle, 0, SEEK_SET);

    std::vector<unsigned char> buffer(65536);
    for (;;) {
        std::size_t done = 0;
        const int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        const auto* pcm = reinterpret_cast<const std::int16_t*>(buffer.data());
        // Appended before the status is looked at, so data delivered along with the end of the
        // file is kept.
        result.samples.insert(result.samples.end(), pcm, pcm + done / sizeof(std::int16_t));
        if (status == MPG123_NEW_FORMAT) continue;
        if (status != MPG123_OK) break;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return result;
}

double rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    // Summed as double, since two full-scale squares of 2^30 already overflow a 32-bit int.
    for (auto s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Each cycle counts once, even through an exact zero: -1, 0, 1 is one crossing. A short stretch is
// coarse: over 0.1 s, one crossing more or less shifts the result by 10 Hz.
double pitchHz(const std::vector<std::int16_t>& samples, long rate) {
    if (samples.size() < 2) return 0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings / (static_cast<double>(samples.size()) / static_cast<double>(rate));
}

}  // namespace tessaro::arecorder::testing
