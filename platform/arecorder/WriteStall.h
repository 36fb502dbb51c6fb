// A slow disk for tests: every write of a recording's file first waits this long.
#pragma once

#include <chrono>

namespace tessaro::arecorder::testing {

void setWriteStall(std::chrono::milliseconds stall);
std::chrono::milliseconds writeStall();

}  // namespace tessaro::arecorder::testing
