// What the tuner relies on from any air.conf text, checked the same way by the fuzzer and
// by the replay of its kept inputs: an accepted air keeps the air's rules and reads back
// unchanged from its own rendering; a refused one names a real line and says why.
#pragma once

#include "drivers/fmr/Air.h"

#include <string>
#include <string_view>

namespace tessaro::fmr::airtest {

// Empty when parsing `text` behaved; else the first rule it broke.
std::string checkAir(std::string_view text);

// `air` written back as an air.conf: its settings, then one station a line.
std::string renderAir(const Air& air);

}  // namespace tessaro::fmr::airtest
