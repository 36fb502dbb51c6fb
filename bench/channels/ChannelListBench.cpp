// Load and save of channel lists: 150 channels (a full scan) against the 1 ms budget for
// the pair, and sizes up to 100 000 to show the cost grows linearly. "File" runs go
// through the device's file system with the flush and rename of a real save and the
// debug lines of a real load; "Document" runs are in memory, though a read still writes
// the list manager's debug lines; "DocumentParse" is the XML pass alone, without the list.
#include "channels/ChannelListDocument.h"
#include "channels/ChannelListFile.h"
#include "channels/ChannelListParse.h"
#include "platform/files/Files.h"
#include "platform/kernel/DebugOutput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr LPCWSTR kPath = L"\\Windows\\Tessaro_Europe1.xml";

void fillList(CChannelListManager& manager, std::int64_t nCount) {
    manager.ClearChannelList();
    for (std::int64_t i = 0; i < nCount; ++i) {
        const bool bPreset = i < 6;
        manager.AddChannel(bPreset, bPreset ? static_cast<INT>(i + 1) : 0, static_cast<DWORD>(8750 + i),
                           i % 3 ? L"" : L"RADIO 7 ");
    }
}

void BM_FileLoadAndSave(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    for (auto _ : state) {
        if (SaveChannelList(manager, kPath) != 1) state.SkipWithError("save failed");
        if (LoadChannelList(manager, kPath) != 1) state.SkipWithError("load failed");
    }
    state.SetComplexityN(state.range(0));
}

void BM_FileSave(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    for (auto _ : state) {
        if (SaveChannelList(manager, kPath) != 1) state.SkipWithError("save failed");
    }
    state.SetComplexityN(state.range(0));
}

void BM_FileLoad(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    SaveChannelList(manager, kPath);
    for (auto _ : state) {
        if (LoadChannelList(manager, kPath) != 1) state.SkipWithError("load failed");
    }
    state.SetComplexityN(state.range(0));
}

void BM_DocumentWrite(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::channels::writeChannelListDocument(manager));
    state.SetComplexityN(state.range(0));
}

void BM_DocumentRead(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    const std::string document = tessaro::channels::writeChannelListDocument(manager);
    for (auto _ : state) {
        tessaro::channels::readChannelListDocument(manager, document.data(), document.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
    state.SetComplexityN(state.range(0));
}

// The XML pass of a read: expat over the bytes into channel records, no list manager.
void BM_DocumentParse(benchmark::State& state) {
    CChannelListManager manager;
    fillList(manager, state.range(0));
    const std::string document = tessaro::channels::writeChannelListDocument(manager);
    for (auto _ : state) {
        if (!tessaro::channels::parseChannelListDocument(document.data(), document.size())) {
            state.SkipWithError("refused");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
    state.SetComplexityN(state.range(0));
}

// One debug line as the list manager writes it: a load writes two per channel.
void BM_DebugLine(benchmark::State& state) {
    for (auto _ : state) OutputDebugStringW(L"[TESSARO APP] AddChannel() ChannelInfo.dwFrequency = 8750 , m_dwAllChannelCount = 1\r\n");
}
BENCHMARK(BM_DebugLine);

#define CHANNEL_SIZES Arg(150)->Arg(1500)->Arg(15000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN)

BENCHMARK(BM_FileLoadAndSave)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileSave)->CHANNEL_SIZES;
BENCHMARK(BM_FileLoad)->CHANNEL_SIZES;
BENCHMARK(BM_DocumentWrite)->CHANNEL_SIZES;
BENCHMARK(BM_DocumentRead)->CHANNEL_SIZES;
BENCHMARK(BM_DocumentParse)->CHANNEL_SIZES;

}  // namespace

int main(int argc, char** argv) {
    // A device of its own when run by hand, so the runs do not touch the user's phone.
    if (!std::getenv("TESSARO_DEVICE")) {
        const std::filesystem::path device =
            std::filesystem::temp_directory_path() / ("tessaro-bench-channels-" + std::to_string(::getpid()));
        ::setenv("TESSARO_DEVICE", device.c_str(), 1);
    }
    CreateDirectoryW(L"\\Windows", nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
