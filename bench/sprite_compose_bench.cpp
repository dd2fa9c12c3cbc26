// Compose-and-flush of the board: a 640 x 480 8-bit back buffer with 32 moving sprites. Each
// frame moves every sprite, renders the dirty rectangles (background, then the sprites from
// the head) and blits them through the identity palette to a colour screen image, as the
// off-screen view's flush does. Reports frames per second ("fps").
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/sprite.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/wing.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSprites = 32, kSpriteSize = 64;

struct Board {
    CDIB background{kWidth, kHeight};
    DibPalette palette;
    HDC wing = WinGCreateDC();
    HBITMAP bitmap = nullptr;
    CDIB buffer{1, 1};
    CSpriteList sprites;
    CRectList dirty;
    QImage screen{kWidth, kHeight, QImage::Format_RGB32};
    CDC screenDC;

    Board() {
        // 200 colours: the identity palette holds them all.
        background.GetBitmapInfo()->bmiHeader.biClrUsed = 200;
        for (int i = 0; i < 200; ++i)
            background.GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(200 - i), BYTE(i * 3), 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                *background.GetPixelAddress(x, y) = BYTE(((x / 80 + y / 60) % 2) * 100 + x % 50);
        palette.CreateFromDIB(&background);
        palette.MakeIdentity();
        void* bits = nullptr;
        bitmap = WinGCreateBitmap(wing, background.GetBitmapInfo(), &bits);
        SelectObject(wing, bitmap);
        buffer.Attach(background.GetBitmapInfo(), static_cast<BYTE*>(bits));
        buffer.MapColorsToPalette(&palette);
        WinGSetDIBColorTable(wing, 0, 256, buffer.GetColorTable());
        background.MapColorsToPalette(&palette);
        sprites.GetNotifier()->SetDirtyList(&dirty);
        for (int i = 0; i < kSprites; ++i) {
            auto* s = new CSprite;
            s->Create(kSpriteSize, kSpriteSize);
            s->GetBitmapInfo()->bmiHeader.biClrUsed = 200;
            std::copy_n(background.GetColorTable(), 256, s->GetColorTable());
            for (int y = 0; y < kSpriteSize; ++y)
                for (int x = 0; x < kSpriteSize; ++x) {
                    const int dx = x - 32, dy = y - 32;
                    *s->GetPixelAddress(x, y) = dx * dx + dy * dy < 900 ? BYTE(150 + i) : 0;
                }
            s->InitTransparency();
            s->SetPosition((i % 8) * 80, (i / 8) * 110);
            s->SetZ(i % 5);
            sprites.Insert(s);
        }
        screenDC.Attach(&screen);
        Render(CRect(0, 0, kWidth, kHeight));
    }
    ~Board() {
        screenDC.DeleteDC();
        sprites.DeleteAll();
        while (!dirty.IsEmpty())
            delete dirty.RemoveHead();
        DeleteDC(wing);
        DeleteObject(bitmap);
    }

    void Render(const CRect& rect) {
        CRect r;
        if (!r.IntersectRect(rect, CRect(0, 0, kWidth, kHeight)))
            return;
        background.CopyBits(&buffer, r.left, r.top, r.Width(), r.Height(), r.left, r.top, -1);
        for (POSITION pos = sprites.GetHeadPosition(); pos;)
            sprites.GetNextSprite(pos)->Render(&buffer, &r);
    }

    void Flush() {
        for (POSITION pos = dirty.GetHeadPosition(); pos;)
            Render(*dirty.GetNext(pos));
        while (!dirty.IsEmpty()) {
            std::unique_ptr<CRect> r(dirty.RemoveHead());
            CRect shown;
            if (!shown.IntersectRect(*r, CRect(0, 0, kWidth, kHeight)))
                continue;
            CPalette* old = screenDC.SelectPalette(&palette, FALSE);
            screenDC.RealizePalette();
            WinGBitBlt(screenDC, shown.left, shown.top, shown.Width(), shown.Height(), wing,
                       shown.left, shown.top);
            screenDC.SelectPalette(old, FALSE);
        }
    }
};

// The Qt application the blits need, off screen unless the caller chose a platform.
void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "sprite_compose_bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
}

void BM_ComposeAndFlush32Sprites(benchmark::State& state) {
    EnsureGuiApp();
    Board board;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        int i = 0;
        for (POSITION pos = board.sprites.GetHeadPosition(); pos; ++i) {
            CSprite* s = board.sprites.GetNextSprite(pos);
            const int step = 1 + i % 3;
            s->SetPosition(
                (s->GetX() + step) % (kWidth - kSpriteSize),
                (s->GetY() + (i % 2 ? step : -step) + kHeight) % (kHeight - kSpriteSize));
        }
        board.Flush();
        benchmark::DoNotOptimize(board.screen.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeAndFlush32Sprites)->Unit(benchmark::kMillisecond);

// The same with every frame a full repaint of the whole board (the worst case of a flush).
void BM_FullFrame32Sprites(benchmark::State& state) {
    EnsureGuiApp();
    Board board;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        AddDirtyRect(board.dirty, CRect(0, 0, kWidth, kHeight));
        board.Flush();
        benchmark::DoNotOptimize(board.screen.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullFrame32Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
