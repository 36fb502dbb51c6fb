// libFuzzer target of the air.conf parser. Any text must parse or be refused without a
// crash, hang or sanitizer report; what is accepted must keep the air's rules and read
// back unchanged from its rendering, and a refusal must name a real line and say why.
#include "tests/drivers/fmr/AirOracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        tessaro::fmr::airtest::checkAir(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "air fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
