#include "tests/platform/arecorder/DecodedMp3.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>

namespace tessaro::arecorder::testing {

std::vector<std::int16_t> DecodedMp3::left(double fromSeconds, double toSeconds) const {
    std::vector<std::int16_t> out;
    if (channels <= 0) return out;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const auto from = std::min(frames, static_cast<std::size_t>(std::max(0.0, fromSeconds) * static_cast<double>(rate)));
    const auto to = std::min(frames, static_cast<std::size_t>(std::max(0.0, toSeconds) * static_cast<double>(rate)));
    for (std::size_t i = from; i < to; ++i) out.push_back(samples[i * static_cast<std::size_t>(channels)]);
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
    const off_t tagged = mpg123_length(handle);
    if (tagged > 0) result.taggedSeconds = static_cast<double>(tagged) / static_cast<double>(result.rate);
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
    for (auto s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double pitchHz(const std::vector<std::int16_t>& samples, long rate) {
    if (samples.size() < 2) return 0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings / (static_cast<double>(samples.size()) / static_cast<double>(rate));
}

}  // namespace tessaro::arecorder::testing
