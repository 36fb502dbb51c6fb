#include "tools/phone/SharedLogCommand.h"

#include "platform/base/SharedLogFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace tessaro::phone {

int printOrClearSharedLog(const Args& args, const std::filesystem::path& path, const char* clearedText) {
    const auto older = base::olderLogPath(path);
    // Every line any program handed over so far is in the file before it is read or
    // emptied.
    base::flushSharedLog(path);
    if (args.size() == 1) {
        if (args[0] != "--clear") throw UsageError{"unknown option '" + shortText(args[0]) + "'"};
        std::error_code ec;
        std::filesystem::remove(older, ec);
        std::ofstream(path, std::ios::trunc);
        std::printf("%s\n", clearedText);
        return 0;
    }
    for (const auto& part : {older, path}) {
        std::ifstream in(part, std::ios::binary);
        if (in && in.peek() != std::ifstream::traits_type::eof()) std::cout << in.rdbuf();
    }
    std::cout.flush();
    return 0;
}

}  // namespace tessaro::phone
