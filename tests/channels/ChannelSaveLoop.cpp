// Saves the two crash-test lists in turn to the channel-list file, forever, and writes one
// byte to stdout after each save. The crash test kills it at random moments.
#include "channels/ChannelListFile.h"
#include "tests/channels/ChannelCrashLists.h"

#include <unistd.h>

int main() {
    CChannelListManager lists[2];
    channeltest::fillCrashList(lists[0], 0);
    channeltest::fillCrashList(lists[1], 1);
    for (int n = 1;; n ^= 1) {
        if (SaveChannelList(lists[n], L"\\Windows\\Tessaro_Europe1.xml") != 1) return 1;
        const char tick = 's';
        if (::write(STDOUT_FILENO, &tick, 1) != 1) return 2;
    }
}
