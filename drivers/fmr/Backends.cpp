/*
 * Maps a stored choice to a running kind of back-end. The recording, the local stick, the rtl_tcp
 * server and the SoapySDR device share SdrBackend and differ only in the function it gets for
 * opening its IqSource; V4L2 and the simulated air have back-ends of their own. A failure to open
 * a source is reported through that function's error pointer.
 */
#include "drivers/fmr/Backends.h"

#include "drivers/fmr/IqFileSource.h"
#include "drivers/fmr/RtlSdrSource.h"
#include "drivers/fmr/RtlTcpSource.h"
#include "drivers/fmr/SdrBackend.h"
#include "drivers/fmr/SoapySource.h"
#include "drivers/fmr/V4l2Backend.h"

namespace tessaro::fmr {
namespace {

// A stick's band starts where a new tuner starts, the bottom of the band; the back-end
// moves it to the tuned channel.
constexpr double kFirstCentreHz = 87750000.0;

}  // namespace

std::shared_ptr<Backend> createBackend(const BackendChoice& choice, SimulatedBackend::AirSource air,
                                       const std::filesystem::path& deviceFolder) {
    switch (choice.kind) {
    case BackendKind::IqFile:
        // The function captures the choice by value, so it can still run after createBackend has
        // returned and the caller's object is gone. A recording's centre comes from the choice;
        // the live sources below start at kFirstCentreHz.
        return std::make_shared<SdrBackend>(
            [choice](std::string* error) -> std::unique_ptr<IqSource> {
                return IqFileSource::open(choice.file, choice.format, choice.rate, choice.centreHz, true, error);
            },
            deviceFolder);
    case BackendKind::Sdr:
        return std::make_shared<SdrBackend>(
            [index = choice.index, ppm = choice.ppm](std::string* error) -> std::unique_ptr<IqSource> {
                return RtlSdrSource::open(index, kFirstCentreHz, ppm, error);
            },
            deviceFolder);
    case BackendKind::RtlTcp:
        return std::make_shared<SdrBackend>(
            [choice](std::string* error) -> std::unique_ptr<IqSource> {
                return RtlTcpSource::open(choice.address, choice.rate, choice.ppm, kFirstCentreHz, error);
            },
            deviceFolder);
    case BackendKind::Soapy:
        return std::make_shared<SdrBackend>(
            [choice](std::string* error) -> std::unique_ptr<IqSource> {
                return SoapySource::open(choice.soapyArgs, choice.rate, choice.ppm, kFirstCentreHz, error);
            },
            deviceFolder);
    case BackendKind::V4l2:
        return std::make_shared<V4l2Backend>(choice.device, v4l2Opener(), deviceFolder);
    // Also takes Simulated. This is the only branch that uses air, so it can be moved.
    default:
        return std::make_shared<SimulatedBackend>(std::move(air));
    }
}

}  // namespace tessaro::fmr
