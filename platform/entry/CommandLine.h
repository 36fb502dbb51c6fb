// The command line a program of the phone receives: the arguments after the program's
// name, joined by single blanks.
#pragma once

#include <string>

namespace tessaro::entry {

std::wstring commandLine(int argc, char** argv);

}  // namespace tessaro::entry
