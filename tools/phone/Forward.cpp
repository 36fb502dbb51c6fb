// tessaro-phone: the commands it lacks run in tessaro-phone-all, found beside it.
#include "tools/phone/Forward.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace tessaro::phone {

bool hasEveryCommand() { return false; }

int runEveryCommandProgram(char** argv) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + "tessaro-phone-all";
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "tessaro-phone: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace tessaro::phone
