/*
 * Joins the arguments from index 1 on with blanks, without quoting, so one containing blanks loses
 * its bounds.
 */
#include "platform/entry/CommandLine.h"

#include "platform/kernel/Text.h"

namespace tessaro::entry {

std::wstring commandLine(int argc, char** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += tessaro::text::toWide(argv[i]);
    }
    return line;
}

}  // namespace tessaro::entry
