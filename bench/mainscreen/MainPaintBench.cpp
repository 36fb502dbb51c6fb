// OnPaint of the main screen, a full frame in each orientation, against a memcpy of a
// frame's bytes in the same run. "Busy" is the costliest state a person sees: six set
// presets with notes, the volume bar open with a held zone, the station name; "empty"
// has six add marks. Run with the device folder of TESSARO_DEVICE (a scratch folder).
#include "app/state/DisplayMode.h"
#include "app/state/MainControls.h"
#include "app/state/MainLayout.h"
#include "app/state/MainSkin.h"
#include "channels/ChannelListManager.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainPaint.h"
#include "ui/main/MainScreen.h"
#include "ui/main/MainScreenState.h"
#include "ui/support/ImageUtil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void setUpScreen(int nMode, bool bBusy) {
    static const bool loaded = [] {
        setenv("TESSARO_DISPLAY", "none", 1);
        g_TessaroSettings.SetRegion(1);
        CImageUtil::GetInstance()->m_hInstance = nullptr;
        LoadMainBitmaps();
        CreateMainFonts();
        return true;
    }();
    (void)loaded;
    g_nDisplayMode = nMode;
    g_ChannelManager.ClearChannelList();
    if (bBusy) {
        const wchar_t* notes[] = {L"Jazz", L"News", L"Rock FM", L"Classic", L"Talk", L"City"};
        for (int n = 1; n <= 6; ++n) g_ChannelManager.AddChannel(TRUE, n, 8800 + 300 * n, notes[n - 1]);
    }
    g_ChannelManager.SetCurrentChannel(-1, 9830);
    SetupTrackbars();
    LayoutMainButtons();
    RefreshPresetButtons();
    g_VolumeTrackbar.SetPos(3);
    g_bShowVolumeBar = bBusy;
    g_bVolumeUpHeld = bBusy;
    g_TessaroSettings.m_dwShowStationName = 1;
    RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", bBusy ? L"RADIO 1" : L"");
    g_TessaroSettings.SetRDSName();
}

// PaintMainScreen into a DC like the window's: what OnPaint does between BeginPaint and
// EndPaint.
void BM_MainPaint(benchmark::State& state) {
    const int nMode = static_cast<int>(state.range(0));
    setUpScreen(nMode, state.range(1) != 0);
    const SIZE sz = g_szMainClient[nMode];
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, sz.cx, sz.cy);
    HGDIOBJ old = SelectObject(hdc, hbm);
    for (auto _ : state) PaintMainScreen(hdc);
    SelectObject(hdc, old);
    DeleteObject(hbm);
    DeleteDC(hdc);
    state.SetLabel(std::string(nMode ? "landscape" : "portrait") + (state.range(1) ? " busy" : " empty"));
}
BENCHMARK(BM_MainPaint)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMicrosecond);

// The real path: a window invalidated and repainted through WM_PAINT and OnPaint.
LRESULT CALLBACK paintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        OnPaint(hwnd);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_OnPaintWindow(benchmark::State& state) {
    setUpScreen(0, true);
    WNDCLASSW wc{};
    wc.lpfnWndProc = paintProc;
    wc.lpszClassName = L"MainPaintBench";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, L"MainPaintBench", L"FM Radio", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    DestroyWindow(hwnd);
    state.SetLabel("portrait busy");
}
BENCHMARK(BM_OnPaintWindow)->Unit(benchmark::kMicrosecond);

// A frame's bytes copied, the yardstick for the ratio.
void BM_FrameMemcpy(benchmark::State& state) {
    const SIZE sz = g_szMainClient[state.range(0)];
    const std::size_t n = static_cast<std::size_t>(sz.cx) * sz.cy;
    std::vector<std::uint32_t> a(n, 0x202020u), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
