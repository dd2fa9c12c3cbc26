// One frame of the queen's speech without the screen: the talking sprite steps to the next
// mouth row (a 112 x 187 cell of a 73-row picture) and its dirty cell is composed into a
// 640 x 480 back buffer, background first, as the presenter dialog's loop does each step.
// Reports frames per second ("fps").
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "media/dib.h"
#include "media/sprite.h"
#include "media/talking_sprite.h"

namespace {

constexpr int kCellWidth = 112, kCellHeight = 187, kRows = 73;

void BM_SpeechFrame(benchmark::State& state) {
    CDIB background(640, 480), buffer(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            *background.GetPixelAddress(x, y) = BYTE((x + y) % 200);
    CTalkingSprite queen;
    queen.Create(kCellWidth, kCellHeight * kRows);
    for (int y = 0; y < kCellHeight * kRows; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            *queen.GetPixelAddress(x, y) = BYTE(x == 0 && y == 0 ? 0 : 1 + (x * y) % 150);
    queen.InitTransparency();
    queen.SetRows(kRows);
    queen.SetPosition(496, 95);
    CSpriteList list;
    CRectList dirty;
    list.GetNotifier()->SetDirtyList(&dirty);
    list.Insert(&queen);
    int row = 0;
    for (auto _ : state) {
        row = row % (kRows - 1) + 1;
        queen.SetRow(row);
        while (!dirty.IsEmpty()) {
            CRect* r = dirty.RemoveHead();
            background.CopyBits(&buffer, r->left, r->top, r->Width(), r->Height(), r->left, r->top,
                                -1);
            queen.Render(&buffer, r);
            delete r;
        }
        benchmark::DoNotOptimize(buffer.GetPixelAddress(500, 100));
    }
    list.Remove(&queen);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpeechFrame);

}  // namespace

BENCHMARK_MAIN();
