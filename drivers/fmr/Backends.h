// Makes the back-end a choice names.
#pragma once

#include "drivers/fmr/Backend.h"
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/SimulatedBackend.h"

#include <memory>

namespace tessaro::fmr {

std::shared_ptr<Backend> createBackend(const BackendChoice& choice, SimulatedBackend::AirSource air);

}  // namespace tessaro::fmr
