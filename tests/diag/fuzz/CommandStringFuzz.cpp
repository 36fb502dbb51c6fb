// libFuzzer target of the command-string parser (scripts/fuzz-diag).
#include "tests/diag/fuzz/CommandStringCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto broken = diagfuzz::checkInput(data, size)) {
        std::fprintf(stderr, "command string: %s\n", broken->c_str());
        // libFuzzer keeps an input that crashes its target, so the broken rule is printed first
        // and the process then aborted.
        std::abort();
    }
    return 0;
}
