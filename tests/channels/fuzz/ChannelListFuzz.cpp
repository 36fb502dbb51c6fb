// libFuzzer target of the channel-list reader. Any bytes must load without a crash, hang
// or sanitizer report; what loads must keep the list's rules (unique frequencies, counts
// that match, notes that fit their field) and must save and load back unchanged.
#include "channels/ChannelListDocument.h"
#include "channels/ChannelNote.h"
#include "tests/channels/ChannelTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "channel-list fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A device folder of its own whose debug log goes nowhere: the reader logs two lines
    // per channel, which would fill the disk over a long run.
    const std::filesystem::path device =
        std::filesystem::temp_directory_path() / ("tessaro-fuzz-channels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(device);
    std::error_code error;
    std::filesystem::create_symlink("/dev/null", device / "debug.log", error);
    ::setenv("TESSARO_DEVICE", device.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t cbData) {
    static CChannelListManager manager;
    if (!tessaro::channels::readChannelListDocument(manager, pData, cbData)) return 0;

    const std::vector<channeltest::Entry> loaded = channeltest::entriesOf(manager);
    std::set<DWORD> frequencies;
    DWORD dwPresets = 0;
    for (const channeltest::Entry& entry : loaded) {
        if (!frequencies.insert(entry.dwFrequency).second) fail("two entries on one frequency");
        if (tessaro::channels::fitNote(entry.note).size() != entry.note.size()) fail("a note longer than its field");
        dwPresets += entry.bPreset ? 1 : 0;
    }
    if (manager.GetAllChannelCnt() != static_cast<LONG>(loaded.size())) fail("channel count off");
    if (manager.m_dwPresetChannelCount.load() != dwPresets) fail("preset count off");

    const std::string saved = tessaro::channels::writeChannelListDocument(manager);
    static CChannelListManager again;
    if (!tessaro::channels::readChannelListDocument(again, saved.data(), saved.size())) fail("saved list does not parse");
    if (channeltest::entriesOf(again) != loaded) fail("saved list loads back different");
    return 0;
}
