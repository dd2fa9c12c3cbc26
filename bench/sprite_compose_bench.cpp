// Compose-and-flush of the board: a 640 x 480 8-bit back buffer with 32 moving sprites in a
// real off-screen view. Each frame moves every sprite and flushes the view: the dirty rectangles
// are rendered (background, then the sprites from the head), copied through the identity
// palette to the window's screen image and shown in one present. Reports frames per second
// ("fps") and presents a frame ("presents").
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/osb_view.h"
#include "media/sprite.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSprites = 32, kSpriteSize = 64;

// The board view's way of composing: the background opaque, then the sprites from the head.
class BoardView : public CSpriteView {
  public:
    CDIB background{kWidth, kHeight};
    CSpriteList sprites;

    void RenderRect(const RECT* rect) override {
        CRect r(0, 0, kWidth, kHeight);
        if (rect && !r.IntersectRect(r, *rect))
            return;
        background.CopyBits(GetBackBuffer(), r.left, r.top, r.Width(), r.Height(), r.left, r.top,
                            -1);
        for (POSITION pos = sprites.GetHeadPosition(); pos;)
            sprites.GetNextSprite(pos)->Render(GetBackBuffer(), &r);
    }
};

struct Board {
    BoardView* view = new BoardView;

    Board() {
        CDIB& background = view->background;
        // 200 colours: the identity palette holds them all.
        background.GetBitmapInfo()->bmiHeader.biClrUsed = 200;
        for (int i = 0; i < 200; ++i)
            background.GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(200 - i), BYTE(i * 3), 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                *background.GetPixelAddress(x, y) = BYTE(((x / 80 + y / 60) % 2) * 100 + x % 50);
        if (!view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, nullptr, 0) ||
            view->CreateBackBuffer(&background) != 1)
            std::abort();
        background.MapColorsToPalette(view->GetPalette());
        view->sprites.GetNotifier()->SetDirtyList(view->GetDirtyList());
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
            s->MapColorsToPalette(view->GetPalette());
            s->SetPosition((i % 8) * 80, (i / 8) * 110);
            s->SetZ(i % 5);
            view->sprites.Insert(s);
        }
        QApplication::processEvents();  // the window is shown and exposed
        view->OnUpdate(nullptr, 0, nullptr);
    }
    ~Board() {
        view->sprites.DeleteAll();
        view->DestroyWindow();  // deletes the view
    }
};

// The Qt application the window needs, off screen unless the caller chose a platform.
void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "sprite_compose_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

void BM_ComposeAndFlush32Sprites(benchmark::State& state) {
    EnsureGuiApp();
    Board board;
    const int presents = board.view->ScreenPresents();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        int i = 0;
        for (POSITION pos = board.view->sprites.GetHeadPosition(); pos; ++i) {
            CSprite* s = board.view->sprites.GetNextSprite(pos);
            const int step = 1 + i % 3;
            s->SetPosition((s->GetX() + step) % (kWidth - kSpriteSize),
                           (s->GetY() + (i % 2 ? step : -step) + kHeight - kSpriteSize) %
                               (kHeight - kSpriteSize));
        }
        board.view->FlushDirtyRects();
        benchmark::DoNotOptimize(board.view->ScreenImage()->constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
    state.counters["presents"] = double(board.view->ScreenPresents() - presents) / frame;
}
BENCHMARK(BM_ComposeAndFlush32Sprites)->Unit(benchmark::kMillisecond);

// The same with every frame a full repaint of the whole board (the worst case of a flush).
void BM_FullFrame32Sprites(benchmark::State& state) {
    EnsureGuiApp();
    Board board;
    const int presents = board.view->ScreenPresents();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        board.view->AddDirtyRect(CRect(0, 0, kWidth, kHeight));
        board.view->FlushDirtyRects();
        benchmark::DoNotOptimize(board.view->ScreenImage()->constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
    state.counters["presents"] = double(board.view->ScreenPresents() - presents) / frame;
}
BENCHMARK(BM_FullFrame32Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
