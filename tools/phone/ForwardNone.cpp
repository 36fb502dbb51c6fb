// tessaro-phone-all: it has every command; nothing runs elsewhere.
#include "tools/phone/Forward.h"

namespace tessaro::phone {

bool hasEveryCommand() { return true; }

int runEveryCommandProgram(char**) { return 1; }

}  // namespace tessaro::phone
