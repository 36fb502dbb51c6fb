// A slow disk for tests: every write of a recording's file first waits this long.
#pragma once

#include <chrono>

namespace tessaro::arecorder::testing {

void setWriteStall(std::chrono::milliseconds stall);
std::chrono::milliseconds writeStall();
// How many writes have begun waiting a stall, so a test knows one is held up.
long long stalledWrites();

}  // namespace tessaro::arecorder::testing
