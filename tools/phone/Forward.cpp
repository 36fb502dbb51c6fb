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
    const std::string here = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    const std::size_t slash = here.rfind('/');
    // Never a name alone: execv would take it from the current folder.
    if (slash == std::string::npos) {
        std::fprintf(stderr, "tessaro-phone: cannot find the folder it runs from\n");
        return 1;
    }
    const std::string path = here.substr(0, slash + 1) + "tessaro-phone-all";
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "tessaro-phone: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace tessaro::phone
