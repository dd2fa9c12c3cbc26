/*
 * Drives the picture dialogs through a real Qt application and checks what they show by reading
 * pixels back from the screen image. The base fixture writes a dialog template and small bitmap
 * archives into a temporary folder, points the process-wide settings at them and collects message
 * box texts in a global list. Tests then name an image source, create or run a dialog, send it
 * window messages and compare colours with the formula the bitmaps were made from. A derived
 * fixture keeps one dialog open with its background loaded, for the tests of sprites, dirty
 * rectangles and palettes. Global settings are put back after each test, since the tests share one
 * process.
 */
#include "media/osb_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <string>
#include <vector>

#include "core/view_handles.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "media/phased_sprite.h"
#include "platform/afx/controls.h"
#include "platform/afx/system_metrics.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/system_palette.h"
#include "support/media_fixtures.h"

namespace {

// Makes the application object before the first test runs, because widgets cannot be created
// without one.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives, which is past the end of this function.
        static int argc = 1;
        static char name[] = "osb_dlg_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr UINT kTemplate = 9990;
// A template of its own size, with the scroll bar the scrolled picture listens to.
constexpr char kTemplateUi[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>PictureDialog</class>
 <widget class="QDialog" name="PictureDialog">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>168</height></rect></property>
  <widget class="QScrollBar" name="scroll"><property name="ctrlId" stdset="0"><number>1020</number></property><property name="orientation"><enum>Qt::Vertical</enum></property><property name="geometry"><rect><x>600</x><y>0</y><width>20</width><height>400</height></rect></property></widget>
 </widget>
</ui>
)";

// Global so that the captureless handler installed in SetUp can append to it. It is emptied there,
// so a test sees only its own messages.
std::vector<std::string> g_messages;

// Row y of every picture here has colour index y % 200 + 1 (so a scrolled picture can be read
// back); the top-left pixel is index 0. Few enough colours for the identity palette to keep.
constexpr int kColors = 201;
// Row 0 gives index 1, row 199 gives 200 and row 200 starts again at 1. Two scroll offsets a
// multiple of 200 apart would therefore look the same, so offsets used in a test must differ
// modulo 200.
int Picture(int x, int y) {
    return x == 0 && y == 0 ? 0 : y % 200 + 1;
}
// Colour i of the test pictures (media_fixtures' MakeBmp).
QRgb Color(int i) {
    // qRgb sets the alpha byte to 255. The mask drops it, as Shown does, so that the two can be
    // compared directly.
    return qRgb(i, 255 - i, i / 2) & 0xFFFFFF;
}
QRgb PictureColor(int x, int y) {
    return Color(Picture(x, y));
}

// Each test gets a fresh folder, an unused system palette and an empty message list. The dialogs
// themselves are made by the tests.
class OsbDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The system palette is one instance for the whole process. Colours realized by an earlier
        // test would otherwise still occupy entries in this one.
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        g_messages.clear();
        media::SetMessageBox([](LPCSTR text) { g_messages.emplace_back(text); });
        // The template is stored under its number, here 9990.ui. The byte count leaves out the
        // literal's closing null, which is not part of the XML.
        folder.Write(std::to_string(kTemplate) + ".ui",
                     std::vector<BYTE>(kTemplateUi, kTemplateUi + sizeof kTemplateUi - 1));
        win::SetDialogTemplateFolder(folder.Folder());
        BagPacker packer;
        // The sizes matter to the tests: layout1 differs from the template's 300 x 168, tall is
        // higher than the window it is scrolled in, and small fits a window of 60 x 40.
        packer.Add("layout1.bmp", media_test::MakeBmp(640, 480, Picture, false, kColors));
        packer.Add("tall.bmp", media_test::MakeBmp(400, 920, Picture, false, kColors));
        packer.Add("small.bmp", media_test::MakeBmp(60, 40, Picture, false, kColors));
        ASSERT_TRUE(packer.Write(folder.Path("screens.bag").c_str()));
        folder.Write("damaged.bag", std::vector<BYTE>{9, 0, 0, 0, 'x', 'y'});
    }
    // Undoes the process-wide settings, including the metrics that only one of the tests changes.
    void TearDown() override {
        win::SetDialogTemplateFolder("");
        win::ClearSystemMetrics();
        media::SetMessageBox(nullptr);
    }

    // The ASSERT leaves only this helper when it fails. The calling test is marked as failed but
    // carries on.
    template <class Dialog>
    void Source(Dialog& dlg, const char* archive, const char* picture) {
        ASSERT_TRUE(dlg.SetImageSource(folder.Folder().c_str(), archive, picture));
    }

    // The colour the screen shows at (x, y).
    static QRgb Shown(CWnd& wnd, int x, int y) { return wnd.ScreenImage()->pixel(x, y) & 0xFFFFFF; }

    // Holds both the dialog template and the archives, and has to outlive the dialogs that read
    // from it.
    media_test::TempFolder folder;
};

// ---- Picture dialogs ---------------------------------------------------------------------------

TEST_F(OsbDlgTest, APictureDialogIsSizedToItsBackgroundAtTheTopLeftCorner) {
    // The frame is the picture plus a border on both sides: 640 + 2 * 4 = 648 wide and 480 + 2 * 5
    // = 490 high, with 19 more for a caption, 509. The three values differ so that mixing them up
    // would show.
    win::SetSystemMetric(SM_CXDLGFRAME, 4);
    win::SetSystemMetric(SM_CYDLGFRAME, 5);
    win::SetSystemMetric(SM_CYCAPTION, 19);
    struct Case {
        const char* name;
        BOOL captioned;
        SIZE frame;
    } cases[] = {{"captioned", TRUE, {648, 509}}, {"without a caption", FALSE, {648, 490}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureDlg dlg(kTemplate);
        dlg.SetCaptioned(c.captioned);
        Source(dlg, "screens.bag", "layout1.bmp");
        // There is no LoadBackground call here: creating a picture dialog has to load the picture
        // and take its size by itself.
        ASSERT_TRUE(dlg.Create(kTemplate));
        EXPECT_EQ(dlg.GetFrameSize().cx, c.frame.cx);
        EXPECT_EQ(dlg.GetFrameSize().cy, c.frame.cy);
        CRect client, window;
        dlg.GetClientRect(&client);
        dlg.GetWindowRect(&window);
        EXPECT_EQ(client, CRect(0, 0, 640, 480));  // the template's own size is overridden
        EXPECT_EQ(window.left, 0);
        EXPECT_EQ(window.top, 0);
        EXPECT_TRUE(g_messages.empty());
        dlg.DestroyWindow();
    }
}

TEST_F(OsbDlgTest, AKeyOrAClickClosesAPictureDialogButAPlainOneStays) {
    for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
        SCOPED_TRACE(message);
        CPictureDlg dlg(kTemplate);
        Source(dlg, "screens.bag", "small.bmp");
        bool shown = false;
        // DoModal blocks, so the message has to come from inside its event loop. The zero timer
        // fires once that loop runs, and the captured locals are still alive because DoModal has
        // not returned yet.
        QTimer::singleShot(0, [&] {
            shown = dlg.IsWindowVisible();
            dlg.SendMessage(message, message == WM_KEYDOWN ? 'A' : MK_LBUTTON,
                            win::PointToLParam(10, 10));
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(shown);
    }
    // The base dialog gets the same click, to show that closing on input belongs to the picture
    // dialog alone.
    COSBDlg plain(kTemplate);
    ASSERT_TRUE(plain.Create(kTemplate));
    plain.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, win::PointToLParam(10, 10));
    EXPECT_TRUE(plain.IsWindowVisible());
    // Hidden while a nested screen runs, shown again after.
    plain.HideAndRaiseMain();
    EXPECT_FALSE(plain.IsWindowVisible());
    plain.ShowAndRaise();
    EXPECT_TRUE(plain.IsWindowVisible());
    plain.DestroyWindow();
}

TEST_F(OsbDlgTest, AMissingOrDamagedArchiveClosesThePictureAsCancelled) {
    struct Case {
        const char* name;
        const char* archive;
        const char* picture;
    } cases[] = {{"no such archive", "absent.bag", "layout1.bmp"},
                 {"a damaged archive", "damaged.bag", "layout1.bmp"},
                 {"no such member", "screens.bag", "nothing.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test and not once for each case, so the list is emptied here to
        // make the exact comparison below hold.
        g_messages.clear();
        CPictureDlg dlg(kTemplate);
        Source(dlg, c.archive, c.picture);
        // Nothing sends input here, so the dialog has to end by itself when loading fails. If it
        // stayed open, this call would not return.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(g_messages, (std::vector<std::string>{"Failed to load dialog's background."}));
        EXPECT_EQ(dlg.GetBackground(), nullptr);
    }
}

// ---- Names --------------------------------------------------------------------------------

TEST_F(OsbDlgTest, NamesThatDoNotFitTheirFieldsAreRefusedWithNothingChanged) {
    COSBDlg dlg(kTemplate);
    EXPECT_STREQ(dlg.GetImageFolder(), "");
    EXPECT_STREQ(dlg.GetArchiveName(), "gfx.bag");
    EXPECT_STREQ(dlg.GetBackgroundName(), "jazzman.bmp");
    // The longest values accepted: 259 characters for the folder and 13 for the archive. One more
    // of either is refused below.
    const std::string folder259(259, 'f'), name13(13, 'n');
    EXPECT_TRUE(dlg.SetImageSource(folder259.c_str(), name13.c_str(), "a.bmp"));
    struct Case {
        const char* name;
        std::string folder, archive, picture;
    } cases[] = {{"folder of 260", std::string(260, 'g'), "b.bag", "b.bmp"},
                 {"archive of 14", "g/", std::string(14, 'a'), "b.bmp"},
                 {"picture of 14", "g/", "b.bag", "twelve_chars.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(dlg.SetImageSource(c.folder.c_str(), c.archive.c_str(), c.picture.c_str()));
        // Each case has one name that is too long beside two that fit. Checking all three getters
        // shows that the good names are not stored when another is refused.
        EXPECT_EQ(dlg.GetImageFolder(), folder259);
        EXPECT_EQ(dlg.GetArchiveName(), name13);
        EXPECT_STREQ(dlg.GetBackgroundName(), "a.bmp");
    }
    EXPECT_FALSE(dlg.SetImageSource(nullptr, "b.bag", "b.bmp"));
    // Ten characters and the extension make 14, one too many. The name accepted below has nine and
    // the extension, 13.
    EXPECT_FALSE(dlg.SetBackgroundName("fourteen_c.bmp"));
    EXPECT_STREQ(dlg.GetBackgroundName(), "a.bmp");
    EXPECT_TRUE(dlg.SetBackgroundName("thirteen_.bmp"));
    EXPECT_STREQ(dlg.GetBackgroundName(), "thirteen_.bmp");
}

// ---- Composing -------------------------------------------------------------------------------

class ComposedDlgTest : public OsbDlgTest {
  protected:
    // The base part must come first, as it writes the archive and the template used here. The
    // window is then given the picture's size, so that picture and client coordinates agree pixel
    // for pixel.
    void SetUp() override {
        OsbDlgTest::SetUp();
        Source(dlg, "screens.bag", "small.bmp");
        ASSERT_TRUE(dlg.Create(kTemplate));
        dlg.MoveWindow(0, 0, 60, 40);
        ASSERT_EQ(dlg.LoadBackground(), 1);
    }
    void TearDown() override {
        // A test may already have destroyed the window. Otherwise it goes before the base part
        // removes the message handler and the template folder.
        if (dlg.GetSafeHwnd())
            dlg.DestroyWindow();
        OsbDlgTest::TearDown();
    }

    // A 10 x 10 button sprite at (20, 10) whose released cell is index 150 with a transparent
    // top-left pixel (index 0), and whose pressed cell is index 160.
    CButtonSprite* AddButton() {
        auto* b = new CButtonSprite;
        // Two 10 x 10 cells stacked in one bitmap: rows 0 to 9 are the released cell, rows 10 to
        // 19 the pressed one.
        b->Create(10, 20);
        b->GetBitmapInfo()->bmiHeader.biClrUsed = kColors;
        for (int i = 0; i < kColors; ++i)
            b->GetColorTable()[i] =
                RGBQUAD{BYTE(qBlue(Color(i))), BYTE(qGreen(Color(i))), BYTE(qRed(Color(i))), 0};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                *b->GetPixelAddress(x, y) = BYTE(y < 10 ? 150 : 160);
        *b->GetPixelAddress(0, 0) = 0;
        // Must follow the write to the corner pixel, which decides the transparent index. Called
        // earlier, it would not see index 0 there.
        b->InitTransparency();
        b->Setup(20, 10, "9000", "9000");
        dlg.GetSpriteList().Insert(b);
        // The tests read the screen right after AddButton without a flush, so this call has to
        // show the sprite as well as match its colours.
        dlg.MatchSpriteAndRedraw(b);
        return b;
    }

    COSBDlg dlg{kTemplate};
};

TEST_F(ComposedDlgTest, SpritesAreDrawnOverTheBackgroundTransparentOrOpaque) {
    EXPECT_EQ(Shown(dlg, 5, 5), PictureColor(5, 5));
    CButtonSprite* b = AddButton();
    EXPECT_EQ(Shown(dlg, 25, 15), Color(150));
    EXPECT_EQ(Shown(dlg, 20, 10), PictureColor(20, 10));  // its transparent corner

    dlg.SetTransparentRender(FALSE);
    // The whole picture is marked dirty so that the flush composes it again in the opaque mode.
    dlg.AddDirtyRect(CRect(0, 0, 60, 40));
    dlg.FlushDirtyRects();
    EXPECT_EQ(Shown(dlg, 20, 10), Color(0));  // the whole rectangle covers it
    EXPECT_EQ(Shown(dlg, 19, 10), PictureColor(19, 10));

    // A frame change redraws only the sprite's rectangle once flushed.
    dlg.SetTransparentRender(TRUE);
    b->SetOwnerDialog(&dlg);
    // Row 1 selects the pressed cell. The change only leaves a dirty rectangle; the screen follows
    // at the flush.
    b->SetRow(1);
    EXPECT_EQ(dlg.GetDirtyList()->GetCount(), 1);
    b->FlushOwner();  // the owner dialog's flush
    EXPECT_TRUE(dlg.GetDirtyList()->IsEmpty());
    EXPECT_EQ(Shown(dlg, 25, 15), Color(160));
    EXPECT_EQ(Shown(dlg, 20, 10), Color(160));  // the pressed cell has no transparent corner

    // The sprite pointer is not used after this. The background returns at the next flush, which
    // shows that removal marks the sprite's old place dirty.
    dlg.RemoveSprite(b);
    dlg.FlushDirtyRects();
    EXPECT_EQ(Shown(dlg, 25, 15), PictureColor(25, 15));
    EXPECT_TRUE(dlg.GetSpriteList().IsEmpty());
}

TEST_F(ComposedDlgTest, AFailedBackBufferLeavesTheDialogWhole) {
    AddButton();
    auto* bad = new CDIB(16, 8);
    bad->GetBitmapInfo()->bmiHeader.biBitCount = 24;  // no 8-bit surface can be made of it
    EXPECT_EQ(dlg.SetBackground(bad), 0);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"Failed to create WinG bitmap. 16x8 1,24"}));
    EXPECT_EQ(dlg.GetBackBuffer(), nullptr);
    EXPECT_EQ(dlg.GetPalette(), nullptr);
    // The button added at the start is gone too: a failed background also empties the sprite list.
    EXPECT_TRUE(dlg.GetSpriteList().IsEmpty());
    // Nothing is drawn and nothing fails; the palette messages answer 0.
    const QImage before = dlg.ScreenImage()->copy();
    dlg.Invalidate(FALSE);
    dlg.UpdateWindow();
    dlg.BlitRect(nullptr);
    dlg.AddDirtyRect(CRect(0, 0, 10, 10));
    dlg.FlushDirtyRects();
    dlg.MatchSpriteAndRedraw(nullptr);
    // The earlier image is a copy, since ScreenImage points at the live picture and would compare
    // equal to itself.
    EXPECT_EQ(*dlg.ScreenImage(), before);
    EXPECT_EQ(dlg.SendMessage(WM_QUERYNEWPALETTE), 0);
    // A later background brings it back.
    ASSERT_EQ(dlg.LoadBackground(), 1);
    EXPECT_EQ(Shown(dlg, 5, 5), PictureColor(5, 5));
}

// A window that records the messages it gets, standing in for the board view.
class BoardStandIn : public CWnd {
  public:
    std::vector<UINT> messages;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only palette messages are kept, so that those sent by creating and destroying the window
        // do not disturb the exact comparison in the test.
        if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED)
            messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(ComposedDlgTest, PaletteMessagesRealizeAndClosingHandsThePaletteBackToTheBoard) {
    auto systemEntry = [](int i) { return gdi::SystemPalette::Instance().Entry(i); };
    // Taken while the dialog's colours, realized when its background was loaded, are still in the
    // system palette. It is the value to be won back later.
    const PALETTEENTRY ours = systemEntry(10);
    EXPECT_EQ(dlg.SendMessage(WM_QUERYNEWPALETTE), 1);

    // Another palette takes the free entries; the dialog's own change is ignored, another's
    // gets its colours back.
    gdi::LogPaletteBlock block(236);
    // Windows reserves 20 of the 256 system entries, which leaves 236 to take. PC_NOCOLLAPSE stops
    // a colour from being matched to an existing entry, so each claims one of its own, and green 7
    // marks them as foreign.
    for (int i = 0; i < 236; ++i)
        block.Entries()[i] = PALETTEENTRY{BYTE(i), 7, 7, PC_NOCOLLAPSE};
    CPalette other;
    ASSERT_TRUE(other.CreatePalette(block.get()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // FALSE selects the palette as a foreground one, which lets it replace entries the dialog had
    // realized.
    dc.SelectPalette(&other, FALSE);
    dc.RealizePalette();
    ASSERT_EQ(systemEntry(10).peGreen, 7);
    // wParam names the window that caused the change. Answering its own change by realizing again
    // could go on for ever, so the entry must stay foreign here.
    dlg.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(dlg.GetSafeHwnd()));
    EXPECT_EQ(systemEntry(10).peGreen, 7);
    dlg.SendMessage(WM_PALETTECHANGED, 0);
    EXPECT_EQ(systemEntry(10).peGreen, ours.peGreen);

    BoardStandIn board;
    ASSERT_TRUE(board.Create(nullptr, "board", 0, RECT{0, 0, 20, 20}, nullptr, 0));
    // Set before the dialog is destroyed, as the handle is used while it closes, and cleared
    // straight after so that no later test reaches a dead window.
    g_hBoardView = board.GetSafeHwnd();
    AddButton();
    dlg.DestroyWindow();
    g_hBoardView = nullptr;
    EXPECT_EQ(board.messages, (std::vector<UINT>{WM_QUERYNEWPALETTE}));
    EXPECT_EQ(dlg.GetBackground(), nullptr);  // everything the dialog owned went with it
    EXPECT_TRUE(dlg.GetSpriteList().IsEmpty());
    EXPECT_EQ(dlg.GetBackBuffer(), nullptr);
    board.DestroyWindow();
}

TEST_F(ComposedDlgTest, TheTestSpriteComesFromTheDialogsArchiveInTheDataFolder) {
    media_test::TempFolder data;
    media::SetDataFolder(data.Folder());
    // The fixture's folder has no gfx.bag, and the data folder is still empty, so the first
    // attempt must fail.
    ASSERT_TRUE(dlg.SetImageSource(folder.Folder().c_str(), "gfx.bag", "small.bmp"));
    dlg.AddTestSprite();
    EXPECT_EQ(g_messages, (std::vector<std::string>{"couldn't load sprite."}));
    EXPECT_TRUE(dlg.GetSpriteList().IsEmpty());

    // The archive is written only to the data folder while the image folder stays as it was. That
    // the second attempt succeeds shows which of the two is searched.
    BagPacker packer;
    packer.Add("sprite.bmp", media_test::MakeBmp(8, 8, Picture, false, kColors));
    ASSERT_TRUE(packer.Write(data.Path("gfx.bag").c_str()));
    dlg.AddTestSprite();
    ASSERT_EQ(dlg.GetSpriteList().GetCount(), 1);
    CSprite* s = static_cast<CSprite*>(dlg.GetSpriteList().GetHead());
    // Only upper bounds are checked, so the test does not depend on the exact place the sprite is
    // given.
    EXPECT_LT(s->GetX(), 320);
    EXPECT_LT(s->GetY(), 200);
    media::SetDataFolder(media::InstallFolder());
}

// ---- Scrolled picture ----------------------------------------------------------------------

TEST_F(OsbDlgTest, TheScrolledPictureFollowsItsScrollBar) {
    CScrollPictureDlg dlg(kTemplate);
    Source(dlg, "screens.bag", "tall.bmp");
    ASSERT_TRUE(dlg.Create(kTemplate));
    // With 440 rows visible of a picture 920 high, the largest offset is 920 - 440 = 480. The
    // width of 620 just takes in the scroll bar at 600 to 619.
    dlg.MoveWindow(0, 0, 620, 440);
    ASSERT_EQ(dlg.LoadBackground(), 1);
    // The id has to equal the ctrlId of 1020 in the template, or the bar is not found.
    auto* bar = dynamic_cast<CScrollBar*>(dlg.GetDlgItem(CScrollPictureDlg::kScrollBarId));
    ASSERT_NE(bar, nullptr);
    struct Step {
        // The steps are a chain, each starting from the offset the one before left. A line moves
        // by 4, so 437 becomes 433; a thumb position of 900 is cut to 480; and a page crosses the
        // whole range.
        const char* name;
        UINT code, pos;
        int offset;
    } steps[] = {{"a line up at the top", SB_LINEUP, 0, 0},
                 {"a line down", SB_LINEDOWN, 0, 4},
                 {"the thumb dragged", SB_THUMBTRACK, 437, 437},
                 {"a line up", SB_LINEUP, 0, 433},
                 {"the thumb let go past the end", SB_THUMBPOSITION, 900, 480},
                 {"a line down at the end", SB_LINEDOWN, 0, 480},
                 {"a page up", SB_PAGEUP, 0, 0},
                 {"a page down", SB_PAGEDOWN, 0, 480},
                 {"the end of scrolling", SB_ENDSCROLL, 0, 480}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The low word carries the scroll code and the high word the thumb position, which counts
        // only for the two thumb codes.
        dlg.SendMessage(WM_VSCROLL, MAKELONG(s.code, s.pos),
                        reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
        EXPECT_EQ(dlg.GetSourceY(), s.offset);
        EXPECT_EQ(bar->GetScrollPos(), s.offset);
        // At offset 437, screen row 100 shows picture row 537, whose index is 537 % 200 + 1 = 138.
        // Unscrolled, it shows index 101.
        EXPECT_EQ(Shown(dlg, 50, 100), PictureColor(50, 100 + s.offset));
    }
    // Another scroll bar is not listened to.
    dlg.SendMessage(WM_VSCROLL, MAKELONG(SB_PAGEUP, 0), 0);
    // A page up from the dialog's own bar would have gone from 480 to 0, so an unchanged offset
    // proves the message was ignored.
    EXPECT_EQ(dlg.GetSourceY(), 480);
    dlg.DestroyWindow();
}

}  // namespace
