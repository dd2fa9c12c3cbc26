#include "media/osb_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <string>
#include <vector>

#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/system_palette.h"

namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "osb_view_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kColors = 64;

// Colour i of every picture here: distinct, and few enough for the identity palette to hold.
QRgb ColorOf(int i) {
    return qRgb(i * 4, 255 - i * 4, (i * 37) & 0xFF);
}

void UseTestColors(CDIB& d) {
    d.GetBitmapInfo()->bmiHeader.biClrUsed = kColors;
    for (int i = 0; i < kColors; ++i)
        d.GetColorTable()[i] =
            RGBQUAD{BYTE(qBlue(ColorOf(i))), BYTE(qGreen(ColorOf(i))), BYTE(qRed(ColorOf(i))), 0};
}

QRgb ColorAt(const CDIB& d, int x, int y) {
    const RGBQUAD c = d.GetColorTable()[*d.GetPixelAddress(x, y)];
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// The board view's way of composing: the background opaque, then the sprites from the head,
// all clipped to the rectangle. It records the rectangles it was asked to render.
class TestView : public CSpriteView {
  public:
    CDIB* background = nullptr;
    CSpriteList sprites;
    std::vector<CRect> rendered;

    void RenderRect(const RECT* rect) override {
        CRect r(0, 0, background->Width(), background->Height());
        if (rect) {
            rendered.push_back(*rect);
            if (!r.IntersectRect(r, *rect))
                return;
        } else {
            rendered.push_back(CRect());
        }
        background->CopyBits(GetBackBuffer(), r.left, r.top, r.Width(), r.Height(), r.left, r.top,
                             -1);
        for (POSITION pos = sprites.GetHeadPosition(); pos;)
            sprites.GetNextSprite(pos)->Render(GetBackBuffer(), &r);
    }
};

class OsbViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        background.Create(40, 30);  // smaller than the 64 x 48 window
        UseTestColors(background);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                *background.GetPixelAddress(x, y) = BYTE((x + y) % 8);
        view = new TestView;
        view->background = &background;
        ASSERT_TRUE(view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 64, 48}, nullptr, 0));
        ASSERT_EQ(view->CreateBackBuffer(&background), 1);
        ASSERT_EQ(background.MapColorsToPalette(view->GetPalette()), 1);
        view->sprites.GetNotifier()->SetDirtyList(view->GetDirtyList());
    }
    void TearDown() override {
        view->sprites.DeleteAll();
        view->DestroyWindow();  // deletes the view
    }

    // A sprite of the test colours: colour `fill`, its corner (and so its transparent colour)
    // colour 60, and its centre pixel transparent too.
    CSprite* AddSprite(int x, int y, int z, int w, int h, int fill) {
        auto* s = new CSprite;
        s->Create(w, h);
        UseTestColors(*s);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                *s->GetPixelAddress(i, j) = BYTE(fill);
        *s->GetPixelAddress(0, 0) = 60;
        *s->GetPixelAddress(w / 2, h / 2) = 60;
        s->InitTransparency();
        s->MapColorsToPalette(view->GetPalette());
        s->SetPosition(x, y);
        s->SetZ(z);
        view->sprites.Insert(s);
        return s;
    }

    // What the picture must show at (x, y): the background's colour under the sprites' opaque
    // pixels, the highest depth on top.
    QRgb Expected(int x, int y) {
        QRgb c = ColorOf((x + y) % 8);
        for (POSITION pos = view->sprites.GetHeadPosition(); pos;) {
            CSprite* s = view->sprites.GetNextSprite(pos);
            const int sx = x - s->GetX(), sy = y - s->GetY();
            if (sx < 0 || sy < 0 || sx >= s->Width() || sy >= s->Height())
                continue;
            if (*s->GetPixelAddress(sx, sy) != s->GetTransparentIndex())
                c = ColorAt(*s, sx, sy);
        }
        return c;
    }

    void ExpectComposed() {
        CDIB* buffer = view->GetBackBuffer();
        QImage* screen = view->ScreenImage();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(ColorAt(*buffer, x, y), Expected(x, y)) << "buffer " << x << "," << y;
                ASSERT_EQ(screen->pixel(x, y) & 0xFFFFFF, Expected(x, y) & 0xFFFFFF)
                    << "screen " << x << "," << y;
            }
    }

    CDIB background;
    TestView* view = nullptr;
};

TEST_F(OsbViewTest, ComposesSpritesOverTheBackgroundAndShowsThemAtOnce) {
    const QRgb untouched = view->ScreenImage()->pixel(50, 40);
    AddSprite(5, 5, 50, 10, 8, 20);
    AddSprite(10, 8, 10, 12, 6, 30);  // under the first where they overlap
    AddSprite(34, 25, 70, 8, 8, 40);  // reaches past the back buffer
    view->AddDirtyRect(CRect(0, 0, 64, 48));
    view->FlushDirtyRects();
    EXPECT_TRUE(view->GetDirtyList()->IsEmpty());
    ExpectComposed();
    EXPECT_EQ(view->ScreenImage()->pixel(50, 40), untouched);  // outside the back buffer
    EXPECT_EQ(view->ScreenImage()->pixel(40, 29), untouched);
}

TEST_F(OsbViewTest, MovesRenderOnlyTheirRectanglesNewestFirst) {
    CSprite* a = AddSprite(2, 2, 50, 6, 6, 20);
    CSprite* b = AddSprite(25, 15, 50, 6, 6, 30);
    view->AddDirtyRect(CRect(0, 0, 40, 30));
    view->FlushDirtyRects();
    view->rendered.clear();

    a->SetPosition(3, 2);    // one merged rectangle
    b->SetPosition(25, 20);  // apart from it: its own, at the head
    view->FlushDirtyRects();
    EXPECT_EQ(view->rendered, (std::vector<CRect>{CRect(25, 15, 31, 26), CRect(2, 2, 9, 8)}));
    ExpectComposed();
}

// Big sprites that move every frame, some by most of their height, so that rectangles overlap
// older ones across the picture: each flush renders every dirty rectangle whole, head to tail,
// and shows what a full repaint of the same picture shows.
TEST_F(OsbViewTest, OverlappingMovesShowWhatAFullRepaintShows) {
    constexpr int kW = 320, kH = 240;
    CDIB big(kW, kH);
    UseTestColors(big);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            *big.GetPixelAddress(x, y) = BYTE((x / 7 + y / 5) % 8);
    view->MoveWindow(0, 0, kW + 10, kH + 10);
    view->background = &big;
    ASSERT_EQ(view->CreateBackBuffer(&big), 1);
    ASSERT_EQ(big.MapColorsToPalette(view->GetPalette()), 1);
    std::vector<CSprite*> sprites;
    for (int i = 0; i < 12; ++i)
        sprites.push_back(AddSprite((i % 4) * 75, (i / 4) * 70, i % 3, 80, 80, 20 + i));
    view->AddDirtyRect(CRect(0, 0, kW, kH));
    view->FlushDirtyRects();

    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (int i = 0; i < 12; ++i) {
            CSprite* s = sprites[i];
            const int step = 1 + i % 3;
            s->SetPosition((s->GetX() + step) % (kW - 40), (s->GetY() + (i % 2 ? step : 61)) % kH);
        }
        std::vector<CRect> dirty;
        for (POSITION pos = view->GetDirtyList()->GetHeadPosition(); pos;)
            dirty.push_back(*view->GetDirtyList()->GetNext(pos));
        view->rendered.clear();
        view->FlushDirtyRects();
        EXPECT_EQ(view->rendered, dirty);
        const QImage composed = view->ScreenImage()->copy(0, 0, kW, kH);

        view->AddDirtyRect(CRect(0, 0, kW, kH));
        view->FlushDirtyRects();
        ASSERT_EQ(composed, view->ScreenImage()->copy(0, 0, kW, kH));
    }
    view->background = &background;
}

// Records the region of every paint event the widget gets.
class PaintRecorder : public QObject {
  public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

TEST_F(OsbViewTest, AFlushOfApartRectanglesShowsJustThemInOnePresent) {
    QWidget* widget = view->GetWidget();
    // Shown windows are exposed by the event loop; only an exposed window presents.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(widget->windowHandle() && widget->windowHandle()->isExposed());
    CSprite* a = AddSprite(1, 1, 50, 6, 6, 20);
    CSprite* b = AddSprite(30, 1, 50, 6, 6, 30);
    CSprite* c = AddSprite(14, 20, 50, 6, 6, 40);
    view->AddDirtyRect(CRect(0, 0, 40, 30));
    view->FlushDirtyRects();

    a->SetPosition(2, 1);
    b->SetPosition(31, 2);
    c->SetPosition(14, 21);
    ASSERT_EQ(view->GetDirtyList()->GetCount(), 3);  // three apart rectangles
    PaintRecorder recorder;
    widget->installEventFilter(&recorder);
    const int presents = view->ScreenPresents();
    view->FlushDirtyRects();
    widget->removeEventFilter(&recorder);
    EXPECT_EQ(view->ScreenPresents() - presents, 1);
    ASSERT_EQ(recorder.regions.size(), 1u);
    const QRegion expected = QRegion(1, 1, 7, 6) | QRegion(30, 1, 7, 7) | QRegion(14, 20, 6, 7);
    EXPECT_TRUE((recorder.regions[0] ^ expected).isEmpty());  // not their bounding box
    ExpectComposed();
}

// A flush of many apart rectangles, with the view inside another window at an offset: what the
// window itself holds afterwards (its backing store) is the composed picture, where it belongs.
TEST_F(OsbViewTest, AFlushOfManyRectanglesReachesTheWindowAtTheViewsPlace) {
    QWidget parent;
    parent.resize(90, 70);
    QWidget* widget = view->GetWidget();
    widget->setParent(&parent);
    widget->move(11, 7);
    widget->show();
    parent.show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(parent.windowHandle() && parent.windowHandle()->isExposed()) &&
           std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(parent.windowHandle() && parent.windowHandle()->isExposed());
    std::vector<CSprite*> sprites;
    for (int i = 0; i < 12; ++i)  // three rows of four, apart from each other
        sprites.push_back(AddSprite(1 + (i % 4) * 10, 1 + (i / 4) * 10, 50, 5, 5, 20 + i));
    view->AddDirtyRect(CRect(0, 0, 40, 30));
    view->FlushDirtyRects();
    for (int i = 0; i < 12; ++i)
        sprites[i]->SetPosition(sprites[i]->GetX() + 1 + i % 2, sprites[i]->GetY() + 1);
    ASSERT_EQ(view->GetDirtyList()->GetCount(), 12);
    view->FlushDirtyRects();
    ExpectComposed();

    auto* shown = dynamic_cast<QImage*>(parent.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(shown->pixel(x + 11, y + 7) & 0xFFFFFF, Expected(x, y) & 0xFFFFFF)
                << "window " << x << "," << y;
    widget->setParent(nullptr);  // the view is destroyed by the fixture
}

TEST_F(OsbViewTest, ADirtyRectanglePastTheBackBufferIsShownUpToItsLastRowAndColumn) {
    view->OnUpdate(nullptr, 0, nullptr);
    const QRgb outside = view->ScreenImage()->pixel(40, 29);
    *background.GetPixelAddress(39, 29) = 9;
    *background.GetPixelAddress(0, 0) = 9;  // outside the dirty rectangle
    view->AddDirtyRect(CRect(30, 20, 100, 100));
    view->FlushDirtyRects();
    const RGBQUAD c = background.GetColorTable()[9];
    EXPECT_EQ(view->ScreenImage()->pixel(39, 29) & 0xFFFFFF,
              qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue) & 0xFFFFFF);
    EXPECT_NE(view->ScreenImage()->pixel(0, 0) & 0xFFFFFF,
              qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue) & 0xFFFFFF);
    EXPECT_EQ(view->ScreenImage()->pixel(40, 29), outside);
}

TEST_F(OsbViewTest, UpdatesWithAnyHintRenderAndShowEverything) {
    AddSprite(5, 5, 50, 10, 8, 20);
    view->ClearDirtyRects();
    view->rendered.clear();
    view->OnUpdate(nullptr, 1234, nullptr);
    EXPECT_EQ(view->rendered, (std::vector<CRect>{CRect()}));  // the whole picture
    ExpectComposed();
    // A paint event shows the same picture again from the back buffer.
    view->Invalidate(FALSE);
    view->UpdateWindow();
    ExpectComposed();
}

std::string g_message;

TEST_F(OsbViewTest, AFailedBackBufferLeavesNothingHalfMade) {
    media::SetMessageBox([](LPCSTR text) { g_message = text; });
    CDIB bad(16, 8);
    bad.GetBitmapInfo()->bmiHeader.biBitCount = 24;  // no 8-bit surface can be made of it
    EXPECT_EQ(view->CreateBackBuffer(&bad), 0);
    media::SetMessageBox(nullptr);
    EXPECT_EQ(g_message, "Failed to create WinG bitmap. 16x8 1,24");
    EXPECT_EQ(view->GetBackBuffer(), nullptr);
    EXPECT_EQ(view->GetPalette(), nullptr);
    // Without a back buffer nothing is drawn and nothing fails.
    const QImage before = view->ScreenImage()->copy();
    view->OnDraw(nullptr);
    view->BlitRect(nullptr);
    view->AddDirtyRect(CRect(0, 0, 10, 10));
    view->rendered.clear();
    view->ClearDirtyRects();
    EXPECT_EQ(*view->ScreenImage(), before);
    EXPECT_EQ(view->CreateBackBuffer(nullptr), 0);
    // A later success brings the view back.
    EXPECT_EQ(view->CreateBackBuffer(&background), 1);
    EXPECT_NE(view->GetBackBuffer(), nullptr);
}

TEST_F(OsbViewTest, PaletteChangesCausedByTheViewItselfAreIgnored) {
    auto systemEntry = [](int i) { return gdi::SystemPalette::Instance().Entry(i); };
    // Making the back buffer realised the view's palette: asking again changes nothing.
    EXPECT_EQ(view->SendMessage(WM_QUERYNEWPALETTE), FALSE);
    const PALETTEENTRY ours = systemEntry(10);

    // Another window realises its palette in the foreground and takes the free entries.
    gdi::LogPaletteBlock block(236);
    for (int i = 0; i < 236; ++i)
        block.Entries()[i] = PALETTEENTRY{BYTE(i), 7, 7, PC_NOCOLLAPSE};
    CPalette other;
    ASSERT_TRUE(other.CreatePalette(block.get()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectPalette(&other, FALSE);
    dc.RealizePalette();
    ASSERT_NE(systemEntry(10).peGreen, ours.peGreen);

    view->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(view->GetSafeHwnd()));
    EXPECT_EQ(systemEntry(10).peGreen, 7);
    view->SendMessage(WM_PALETTECHANGED, 0);
    EXPECT_EQ(systemEntry(10).peRed, ours.peRed);
    EXPECT_EQ(systemEntry(10).peGreen, ours.peGreen);
    dc.RealizePalette();
    EXPECT_EQ(view->SendMessage(WM_QUERYNEWPALETTE), TRUE);
    EXPECT_EQ(systemEntry(10).peGreen, ours.peGreen);
    EXPECT_EQ(view->SendMessage(WM_ERASEBKGND), TRUE);
}

}  // namespace
