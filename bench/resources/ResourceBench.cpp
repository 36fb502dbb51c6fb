// The lookups a paint makes: a PNG found by id at every draw, a string loaded when it is
// shown. Run over the radio's own manifest (the whole skin).
#include "platform/resources/EmbeddedTable.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Templates.h"

#include <benchmark/benchmark.h>

namespace {

// The entry the linear search reaches last: the worst case of a lookup.
UINT lastPngId() {
    UINT id = 0;
    for (const auto& entry : tessaro::resources::embeddedEntries()) {
        if (entry.type == static_cast<DWORD>(tessaro::resources::Type::Png)) {
            id = entry.id;
        }
    }
    return id;
}

void BM_FindLoadLockPng(benchmark::State& state) {
    const UINT id = lastPngId();
    if (id == 0) {
        state.SkipWithError("no PNG resources embedded");
        return;
    }
    for (auto _ : state) {
        HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG");
        const void* bytes = LockResource(LoadResource(nullptr, res));
        DWORD size = SizeofResource(nullptr, res);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(size);
    }
    state.counters["resources"] = static_cast<double>(tessaro::resources::embeddedEntries().size());
}
BENCHMARK(BM_FindLoadLockPng);

void BM_LoadStringCopy(benchmark::State& state) {
    wchar_t buffer[260];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadStringW(nullptr, 104, buffer, 260));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadStringCopy);

void BM_LoadStringPointer(benchmark::State& state) {
    LPCWSTR text = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadStringW(nullptr, 119, reinterpret_cast<LPWSTR>(&text), 0));
    }
}
BENCHMARK(BM_LoadStringPointer);

void BM_ParseDialog(benchmark::State& state) {
    const char* text =
        "DIALOG 0 0 156 129\nSTYLE WS_POPUP | WS_CAPTION | WS_SYSMENU\nCAPTION \"About TessaroDiag\"\n"
        "FONT 8 \"Tahoma\"\nICON 101 201 12 12 21 20\nLTEXT \"TessaroDiag Version 1.0\" 202 12 36 140 8\n"
        "LTEXT \"\" 203 12 48 140 8\n";
    for (auto _ : state) {
        auto parsed = tessaro::resources::parseDialog(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseDialog);

}  // namespace

BENCHMARK_MAIN();
