#include "drivers/fmr/Backends.h"

namespace tessaro::fmr {

std::shared_ptr<Backend> createBackend(const BackendChoice& choice, SimulatedBackend::AirSource air) {
    switch (choice.kind) {
    default:
        return std::make_shared<SimulatedBackend>(std::move(air));
    }
}

}  // namespace tessaro::fmr
