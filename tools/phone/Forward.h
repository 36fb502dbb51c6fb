// The console comes as two programs: tessaro-phone, which starts fast and knows most
// commands, and tessaro-phone-all beside it, which knows every one. A command, or the
// overview, that the one started does not have is run by the other in its place.
#pragma once

namespace tessaro::phone {

// True when this program lists every command (its overview is complete).
bool hasEveryCommand();
// Runs tessaro-phone-all with this program's arguments in place of this one; returns
// the exit code to give when that cannot be done (the reason is printed).
int runEveryCommandProgram(char** argv);

}  // namespace tessaro::phone
