/*
 * Presents an rtl_tcp server as a sample source by putting pacing, conversion to floats and error
 * texts on top of an RtlTcpLink. open() queues the whole set-up before the connection stands, and
 * the link sends it after the greeting. read() then sleeps until its block is due, takes the bytes
 * from the link and lets checkPace() compare what the server sends with the rate asked for. A
 * failed read() leaves the reason in error_ and does not reconnect by itself.
 */
#include "drivers/fmr/RtlTcpSource.h"

#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/RtlTcpLink.h"
#include "drivers/fmr/SourceLog.h"

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace tessaro::fmr {
namespace {

// A reader later than this starts a new schedule; one that is less late catches up by reading
// without a sleep.
constexpr auto kMaxLag = std::chrono::milliseconds(500);
// How long read() waits for samples beyond their time; the link itself gives up on a
// server that sends nothing for RtlTcpLink::kStall.
constexpr auto kReadWait = std::chrono::milliseconds(1500);
constexpr double kBufferSeconds = 0.5;
constexpr double kSettleSeconds = 0.02;  // dropped after a retune: the old band still in flight
constexpr auto kPaceWindow = std::chrono::seconds(3);
constexpr double kPaceTolerance = 0.05;

// One megasample is 1e6 samples, so 1024000 with 3 decimals gives "1.024 MS/s".
std::string rateText(double samplesPerSecond, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f MS/s", decimals, samplesPerSecond / 1e6);
    return text;
}

std::string who(const std::string& address) { return "rtl_tcp " + address; }

}  // namespace

std::unique_ptr<RtlTcpSource> RtlTcpSource::open(const std::string& address, std::uint32_t rate, int ppm,
                                                 double centreHz, std::string* error) {
    std::string host;
    std::uint16_t port = 0;
    if (!splitAddress(address, &host, &port)) {
        *error = "rtl_tcp " + address + ": not HOST:PORT";
        return nullptr;
    }
    // Two bytes a sample for half a second: 1024000 bytes at 1.024 MS/s.
    auto link = std::make_unique<RtlTcpLink>(host, port, static_cast<std::size_t>(2 * rate * kBufferSeconds));
    link->command(RtlTcpLink::kSetSampleRate, rate);
    link->command(RtlTcpLink::kSetGainMode, 0);  // the tuner's own gain control, as for a local stick
    link->command(RtlTcpLink::kSetAgcMode, 0);
    // A negative correction travels as two's complement: -2 becomes 0xFFFFFFFE.
    link->command(RtlTcpLink::kSetFrequencyCorrection, static_cast<std::uint32_t>(ppm));
    link->command(RtlTcpLink::kSetFrequency, static_cast<std::uint32_t>(std::lround(centreHz)));
    const RtlTcpLink::State state = link->waitStarted(kOpenWait);
    // Still Connecting counts as a failure here. Returning destroys the link, which stops its
    // thread, so a later attempt starts from the beginning.
    if (state != RtlTcpLink::State::Streaming) {
        *error = "rtl_tcp server " + address + ": " +
                 (state == RtlTcpLink::State::Failed
                      ? link->failure()
                      : "no answer within " + std::to_string(kOpenWait.count()) + " ms (still " + link->phase() +
                            "); trying again");
        logSourceLine(who(address), *error);
        return nullptr;
    }
    logSourceLine(who(address), "connected (" + link->greeting() + ")");
    return std::unique_ptr<RtlTcpSource>(new RtlTcpSource(std::move(link), address, rate, centreHz));
}

RtlTcpSource::RtlTcpSource(std::unique_ptr<RtlTcpLink> link, std::string address, std::uint32_t rate,
                           double centreHz)
    : link_(std::move(link)), address_(std::move(address)), rate_(rate), centreHz_(centreHz) {}

// Defined here because the header only declares RtlTcpLink, and the unique_ptr needs the complete
// type to delete it.
RtlTcpSource::~RtlTcpSource() = default;

bool RtlTcpSource::setCentre(double hz) {
    link_->command(RtlTcpLink::kSetFrequency, static_cast<std::uint32_t>(std::lround(hz)));
    // True from this method means that the command is queued, not that the tuner has moved. At
    // 1.024 MS/s the link drops the next 2 * 20480 = 40960 bytes.
    link_->discard(2 * static_cast<std::size_t>(rate_ * kSettleSeconds));
    centreHz_ = hz;
    return true;
}

bool RtlTcpSource::read(std::complex<float>* out, std::size_t n) {
    // A server faster than the rate must not rush the receiver: the samples are taken at
    // the rate's pace (the surplus is dropped by the link).
    const auto now = std::chrono::steady_clock::now();
    // A zero due_ marks the first read, which does not sleep.
    if (due_ == std::chrono::steady_clock::time_point{} || now - due_ > kMaxLag) due_ = now;
    const auto block = std::chrono::nanoseconds(static_cast<long long>(static_cast<double>(n) * 1e9 / rate_));
    if (due_ > now) std::this_thread::sleep_until(due_);
    // Counted from the due time and not from now, so late wake-ups do not add up. 16384 samples at
    // 1.024 MS/s move it on by 16 ms.
    due_ += block;

    raw_.resize(2 * n);
    // The 2 * n bytes must fit in the link's buffer, so n may cover at most half a second. The
    // wait is longer than kStall, so a silent server normally shows up as the link's own failure
    // with its reason.
    if (!link_->take(raw_.data(), raw_.size(), std::chrono::duration_cast<std::chrono::milliseconds>(block) + kReadWait)) {
        const std::string why = link_->state() == RtlTcpLink::State::Failed
                                    ? link_->failure()
                                    : "no samples for " + std::to_string(kReadWait.count()) + " ms";
        error_ = "rtl_tcp server " + address_ + ": " + why + "; reconnecting";
        logSourceLine(who(address_), error_);
        return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {(raw_[2 * i] - 127.5f) / 127.5f, (raw_[2 * i + 1] - 127.5f) / 127.5f};
    checkPace(std::chrono::steady_clock::now());
    return true;
}

void RtlTcpSource::checkPace(std::chrono::steady_clock::time_point now) {
    if (paceSince_ == std::chrono::steady_clock::time_point{}) {
        paceSince_ = now;
        // The first call only sets the starting point; later calls measure once the window has
        // passed and then begin a new one.
        paceBytes_ = link_->receivedBytes();
        return;
    }
    const std::chrono::duration<double> elapsed = now - paceSince_;
    if (elapsed < kPaceWindow) return;
    const std::uint64_t bytes = link_->receivedBytes();
    // 6758400 bytes in 3 s are 1126400 samples a second. Against 1024000 that is 10% too fast,
    // beyond the 5% allowed, so a notice about the surplus follows.
    const double measured = static_cast<double>(bytes - paceBytes_) / 2.0 / elapsed.count();
    paceSince_ = now;
    paceBytes_ = bytes;
    std::string notice;
    if (std::abs(measured / rate_ - 1.0) > kPaceTolerance)
        notice = "rtl_tcp server " + address_ + " sends " + rateText(measured, 2) + ", not the " + rateText(rate_, 3) +
                 " asked for" + (measured > rate_ ? " (the surplus is dropped)" : " (the sound stutters)");
    // Only a changed text is logged. notice_ starts empty, so the message about the right rate can
    // come only after a complaint; a pace that differs in the second decimal makes a new text and
    // is logged again.
    if (notice != notice_) {
        notice_ = notice;
        logSourceLine(who(address_), notice.empty() ? "sends at the rate asked for again" : notice);
    }
}

}  // namespace tessaro::fmr
