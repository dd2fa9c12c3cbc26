// Blit speed of the 8-bit back buffer: a full 640 x 480 frame composed by byte copies and
// shown on a colour picture through an identity palette, as the board view flushes it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/wing.h"

namespace {

struct Info256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

struct Frame {
    HDC dc = WinGCreateDC();
    HBITMAP bitmap = nullptr;
    BYTE* bits = nullptr;
    explicit Frame(int height) {
        Info256 info{};
        info.header = {40, 640, height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        for (int i = 0; i < 256; ++i)
            info.colors[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
        void* p = nullptr;
        bitmap = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &p);
        bits = static_cast<BYTE*>(p);
        SelectObject(dc, bitmap);
        for (int i = 0; i < 640 * 480; ++i)
            bits[i] = BYTE(i * 7);
    }
    ~Frame() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void EightToEight(benchmark::State& state) {
    Frame src(-480), dst(-480);
    for (auto _ : state)
        benchmark::DoNotOptimize(WinGBitBlt(dst.dc, 0, 0, 640, 480, src.dc, 0, 0));
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(EightToEight);

// Argument 1: top-down buffer (drawn in place); 0: bottom-up (rows copied first).
void EightToScreen(benchmark::State& state) {
    Frame src(state.range(0) ? -480 : 480);
    QImage screen(640, 480, QImage::Format_RGB32);
    CDC dc;
    dc.Attach(&screen);
    gdi::LogPaletteBlock lp(256);
    for (int i = 0; i < 256; ++i)
        lp.Entries()[i] = {BYTE(i / 2), BYTE(255 - i), BYTE(i), PC_RESERVED};
    CPalette palette;
    palette.CreatePalette(lp.get());
    dc.SelectPalette(&palette, FALSE);
    dc.RealizePalette();
    for (auto _ : state)
        benchmark::DoNotOptimize(WinGBitBlt(dc, 0, 0, 640, 480, src.dc, 0, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EightToScreen)->Arg(1)->Arg(0);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // off screen unless the caller chose
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
