/*
 * Plays a recording of IQ samples as an endless stream. open() refuses a file too short for a
 * single sample; read() then fetches raw bytes, goes back to the start at the end of the file,
 * converts the bytes to complex floats and, if asked, sleeps so that samples come at the recorded
 * rate. The object owns the file descriptor and closes it when destroyed. A failed read returns
 * false and leaves the reason in error_.
 */
#include "drivers/fmr/IqFileSource.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

// A recording that falls this far behind the clock (a stalled disk, a debugger) starts
// its pace anew instead of rushing to catch up.
constexpr auto kMaxLag = std::chrono::milliseconds(500);

}  // namespace

// Counts both halves of an I/Q pair: two bytes, two 16-bit values or two floats.
std::size_t bytesPerSample(IqFormat format) {
    switch (format) {
    case IqFormat::Cs16: return 4;
    case IqFormat::Cf32: return 8;
    default: return 2;
    }
}

std::unique_ptr<IqFileSource> IqFileSource::open(const std::filesystem::path& file, IqFormat format, double rate,
                                                 double centreHz, bool paced, std::string* error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type is checked afterwards on the
    // descriptor, so the file checked is the file read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = file.string() + " is not a regular file";
        return nullptr;
    }
    if (st.st_size < static_cast<off_t>(bytesPerSample(format))) {
        ::close(fd);
        *error = file.string() + " holds no IQ samples";
        return nullptr;
    }
    return std::unique_ptr<IqFileSource>(new IqFileSource(fd, format, rate, centreHz, paced));
}

IqFileSource::IqFileSource(int fd, IqFormat format, double rate, double centreHz, bool paced)
    : fd_(fd), format_(format), rate_(rate), centreHz_(centreHz), paced_(paced), sampleBytes_(bytesPerSample(format)) {}

IqFileSource::~IqFileSource() { ::close(fd_); }

// One read() may return less than asked, so the loop goes on until the buffer is full or an error
// ends it.
bool IqFileSource::readRaw(std::size_t bytes) {
    raw_.resize(bytes);
    std::size_t got = 0;
    bool rewound = false;
    while (got < bytes) {
        const ssize_t n = ::read(fd_, raw_.data() + got, bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = std::string("cannot read the IQ recording: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            // The end: on again from the start (a recording that ends mid-sample loses
            // the partial sample).
            if (rewound && got == 0) {
                error_ = "the IQ recording is empty";
                return false;
            }
            got -= got % sampleBytes_;
            if (::lseek(fd_, 0, SEEK_SET) != 0) {
                error_ = std::string("cannot rewind the IQ recording: ") + std::strerror(errno);
                return false;
            }
            rewound = true;
            continue;
        }
        got += static_cast<std::size_t>(n);
        rewound = false;
    }
    return true;
}

bool IqFileSource::read(std::complex<float>* out, std::size_t n) {
    if (!readRaw(n * sampleBytes_)) return false;
    switch (format_) {
    case IqFormat::Cu8:
        // 127.5 is the middle of 0 to 255, so 0 maps to -1 and 255 to 1.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {(raw_[2 * i] - 127.5f) / 127.5f, (raw_[2 * i + 1] - 127.5f) / 127.5f};
        break;
    case IqFormat::Cs16:
        for (std::size_t i = 0; i < n; ++i) {
            std::int16_t v[2];
            // Copying avoids an unaligned or wrongly typed access to the byte buffer; the values
            // are taken in the machine's own byte order.
            std::memcpy(v, &raw_[4 * i], sizeof v);
            out[i] = {v[0] / 32768.0f, v[1] / 32768.0f};
        }
        break;
    case IqFormat::Cf32:
        std::memcpy(out, raw_.data(), n * sizeof(std::complex<float>));
        // Outside input: a NaN or infinity would stay in every filter's state for good.
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(out[i].real()) || !std::isfinite(out[i].imag())) out[i] = {};
        break;
    }
    if (paced_) {
        const auto now = std::chrono::steady_clock::now();
        // A default time point means no block has been paced yet, so the schedule starts now.
        if (due_ == std::chrono::steady_clock::time_point{} || now - due_ > kMaxLag) due_ = now;
        // Due times build on each other and not on the wake-up time, so small oversleeps do not
        // add up. 2048 samples at 2048000 S/s move the due time by 1 ms.
        due_ += std::chrono::nanoseconds(static_cast<long long>(static_cast<double>(n) * 1e9 / rate_));
        if (due_ > now) std::this_thread::sleep_until(due_);
    }
    return true;
}

}  // namespace tessaro::fmr
