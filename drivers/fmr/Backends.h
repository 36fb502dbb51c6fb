// Makes the back-end a choice names.
#pragma once

#include "drivers/fmr/Backend.h"
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/SimulatedBackend.h"

#include <filesystem>
#include <memory>

namespace tessaro::fmr {

// `deviceFolder` is where a live back-end reports what it hears.
std::shared_ptr<Backend> createBackend(const BackendChoice& choice, SimulatedBackend::AirSource air,
                                       const std::filesystem::path& deviceFolder);

}  // namespace tessaro::fmr
