// The debug-log lines of a live source ("FMR1: rtl_tcp pi:1234: connected"): a source that
// fails again on every reopen (once a second while a server is away) writes its reason
// once, not once a second; a different line from the same source is written at once.
#pragma once

#include <string>

namespace tessaro::fmr {

// `who` names the source ("rtl_tcp pi:1234", "SoapySDR driver=airspy").
void logSourceLine(const std::string& who, const std::string& text);

}  // namespace tessaro::fmr
