// The flat geometry and the piece sprites on a real board view with the staged 2-D sets.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "support/board_fixtures.h"

using board_test::BoardApp;
using board_test::BoxCounter;
using board_test::StageFolder;

namespace {

// gtest calls an environment's SetUp before the first test, so one QApplication exists by the time
// a fixture creates a window.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication holds on to argc and argv by reference for its whole life, so they must
        // outlive this call; locals would dangle.
        static int argc = 1;
        static char name[] = "board_staged_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
// The registration happens as a side effect of initialising this variable, ahead of main. gtest
// takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

int ListCount(CSpriteList& list) {
    return int(list.GetCount());
}

// Compares sizes first, then palette indices, one byte a pixel. It goes row by row through
// GetPixelAddress, so padding and row order in memory do not matter. The colour tables are not
// compared.
bool SamePixels(const CDIB& a, const CDIB& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth()) != 0)
            return false;
    return true;
}

// The installed default record ("quick2d.cfg": medium pieces on oak, labelled) on a board
// view, with the data folder at the staged first disc.
class StagedBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves view null, which is why TearDown checks it before touching anything.
        if (StageFolder().empty())
            GTEST_SKIP() << "no staged data: run kestrix-data --out build/stage";
        env = std::make_unique<BoardApp>(StageFolder() + "/disc1/");
        std::filesystem::copy_file(StageFolder() + "/kestrix/quick2d.cfg",
                                   env->InstallPath("quick2d.cfg"));
        view = new CChessBdView;
        ASSERT_TRUE(view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
        // Both sprite lists report to the view's own dirty list, the one the tests later expect to
        // be empty once a change has been flushed.
        view->GetPieceList().GetNotifier()->SetDirtyList(view->GetDirtyList());
        view->GetOverlayList().GetNotifier()->SetDirtyList(view->GetDirtyList());
    }
    // The markers go first, while the geometry and the view's overlay list still exist. The
    // geometry was made with new in LoadBoard, so it is deleted here and its pointer cleared
    // before the window, and with it the view, goes away.
    void TearDown() override {
        if (!view)
            return;
        if (view->m_pGeometry) {
            view->m_pGeometry->RemoveAllMarkers();
            delete view->m_pGeometry;
            view->m_pGeometry = nullptr;
        }
        view->GetPieceList().RemoveAll();
        view->DestroyWindow();  // deletes the view
    }

    // The geometry is hung on the view before Init and LoadConfig run, and TearDown frees it from
    // there. Call it once a test: a second call would overwrite the pointer to the first geometry.
    BoardGeometry* LoadBoard(BOOL flipped) {
        auto* geometry = new BoardGeometry;
        view->m_pGeometry = geometry;
        geometry->Init(view, flipped);
        geometry->LoadConfig("quick2d.cfg");
        return geometry;
    }

    // A member of the set's archive, mapped to the view's palette as the view maps its sprites.
    std::unique_ptr<CDIB> Member(const std::string& folder, const char* archive,
                                 const std::string& name, bool mapped = true) {
        auto dib = std::make_unique<CDIB>();
        EXPECT_TRUE(dib->Load(folder.c_str(), archive, name.c_str())) << name;
        if (mapped)
            dib->MapColorsToPalette(view->GetPalette());
        return dib;
    }

    std::unique_ptr<BoardApp> env;
    CChessBdView* view = nullptr;
};

// Flipped means seen from Black, which uses the picture ending in c2; Flip clears the flag and
// loads the one ending in c1.
TEST_F(StagedBoard, LoadsTheDefaultBoardAndSwitchesItsVariantOnFlip) {
    BoardGeometry* g = LoadBoard(TRUE);
    ASSERT_NE(g->GetBoardDib(), nullptr);
    EXPECT_STREQ(g->GetBoardBitmap(), "OS37OWc2.bmp");
    EXPECT_EQ(g->GetSquareWidth(), 36);
    EXPECT_EQ(g->GetOrigin(), 26);
    EXPECT_EQ(std::string(g->GetSetPath()), env->data + "sets2d\\37\\OS\\");
    ASSERT_NE(view->GetBackBuffer(), nullptr);
    EXPECT_EQ(view->GetBackBuffer()->GetWidth(), g->GetBoardDib()->GetWidth());
    EXPECT_EQ(view->GetBackBuffer()->GetHeight(), g->GetBoardDib()->GetHeight());
    EXPECT_GE(g->GetBoardDib()->GetWidth(), g->GetBoardRect().right);

    auto fromBlack = Member(g->GetSetPath(), g->GetArchive(), "OS37OWc2.bmp");
    EXPECT_TRUE(SamePixels(*g->GetBoardDib(), *fromBlack));
    EXPECT_TRUE(g->Flip());
    EXPECT_FALSE(g->IsFlipped());
    EXPECT_STREQ(g->GetBoardBitmap(), "OS37OWc1.bmp");
    ASSERT_NE(g->GetBoardDib(), nullptr);
    auto fromWhite = Member(g->GetSetPath(), g->GetArchive(), "OS37OWc1.bmp");
    EXPECT_TRUE(SamePixels(*g->GetBoardDib(), *fromWhite));
    // Proves the two pictures differ; were they alike, the comparisons above would pass even if
    // Flip loaded nothing new.
    EXPECT_FALSE(SamePixels(*fromWhite, *fromBlack));
}

TEST_F(StagedBoard, MissingBoardPictureLeavesCreateFailing) {
    BoardGeometry* g = LoadBoard(FALSE);
    g->SetBoardBitmap("nothere.bmp");
    EXPECT_EQ(g->Create(), 0);
    EXPECT_NE(g->GetBoardDib(), nullptr);  // the old picture stays
}

TEST_F(StagedBoard, MarkersSitOnTheirSquaresAndGoAgain) {
    BoardGeometry* g = LoadBoard(FALSE);
    g->MarkSquare('4', 'e');
    ASSERT_EQ(ListCount(view->GetOverlayList()), 1);
    const SquareMarker& m = g->GetMarkers()[0];
    ASSERT_NE(m.sprite, nullptr);
    EXPECT_EQ(m.rank, '4');
    EXPECT_EQ(m.file, 'e');
    int x = 0, y = 0;
    g->SquareToPoint('4', 'e', &x, &y, nullptr);
    // The terms add up to x - 1, so the marker lies one pixel left of the square's point and, by
    // the next check, one pixel above it.
    EXPECT_EQ(m.sprite->GetX(), x - 3 + 1 + 1);  // medium: x offset 3, marker shift 1
    EXPECT_EQ(m.sprite->GetY(), y - 1);
    EXPECT_EQ(m.sprite->GetZ(), 1000);
    auto tile = Member(env->data, "tiles.bag", "tile37.bmp");
    EXPECT_EQ(m.sprite->GetWidth(), tile->GetWidth());

    g->AddMarker('5', 'e');
    g->RemoveMarker('3', 'c');  // not marked: nothing happens
    EXPECT_EQ(ListCount(view->GetOverlayList()), 2);
    g->RemoveMarker('4', 'e');
    EXPECT_EQ(ListCount(view->GetOverlayList()), 1);
    // A removed entry keeps its place, with a null sprite and 'z' and '0' as its square. Entry 1
    // is not moved down, so code walking the table must test the sprite and not stop at the first
    // gap.
    EXPECT_EQ(g->GetMarkers()[0].sprite, nullptr);
    EXPECT_EQ(g->GetMarkers()[0].rank, 'z');
    EXPECT_EQ(g->GetMarkers()[0].file, '0');
    EXPECT_EQ(g->GetMarkers()[1].rank, '5');
    EXPECT_TRUE(view->GetDirtyList()->IsEmpty());  // flushed
    g->RemoveAllMarkers();
    EXPECT_EQ(ListCount(view->GetOverlayList()), 0);
}

// Eight ranks by eight files fill all 64 entries without a message box. The next marker, a second
// one on d4, finds no free entry: one box appears, the table is emptied and d4 goes into entry 0.
TEST_F(StagedBoard, TheSixtyFifthMarkerClearsTheTableAndTakesTheFirstEntry) {
    BoardGeometry* g = LoadBoard(FALSE);
    BoxCounter boxes;
    for (char rank = '1'; rank <= '8'; ++rank)
        for (char file = 'a'; file <= 'h'; ++file)
            g->AddMarker(rank, file);
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(ListCount(view->GetOverlayList()), 64);
    g->AddMarker('4', 'd');
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(ListCount(view->GetOverlayList()), 1);
    EXPECT_EQ(g->GetMarkers()[0].rank, '4');
    EXPECT_EQ(g->GetMarkers()[0].file, 'd');
    // The one sprite left in the overlay list is the one the table points to, so list and table
    // were cleared together.
    EXPECT_EQ(view->GetOverlayList().GetHead(), g->GetMarkers()[0].sprite);
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(g->GetMarkers()[i].sprite, nullptr) << i;
}

TEST_F(StagedBoard, EveryPieceLoadsItsOwnPictureOfTheSet) {
    BoardGeometry* g = LoadBoard(FALSE);
    const char letters[] = "prbqkn";  // by kind: pawn, rook, bishop, queen, king, knight
    struct Picture {
        WORD colour;
        BOOL raised;
        char digit;
    } pictures[] = {{0, FALSE, '2'}, {0, TRUE, '4'}, {1, FALSE, '1'}, {1, TRUE, '3'}};
    for (const Picture& p : pictures)
        for (WORD kind = 0; kind < 6; ++kind) {
            // The name is built from kind and digit: colour 1, kind 3, raised gives 'q' and '3',
            // hence "OS37OWq3.bmp".
            const std::string name = std::string("OS37OW") + letters[kind] + p.digit + ".bmp";
            SCOPED_TRACE(name);
            CChessPiece piece(g);
            piece.SetView(view);
            ASSERT_TRUE(piece.SetPiece(p.colour, kind, p.raised));
            EXPECT_TRUE(SamePixels(piece, *Member(g->GetSetPath(), g->GetArchive(), name)));
            EXPECT_EQ(piece.IsWhite(), p.colour == 0);
            EXPECT_EQ(piece.IsBlack(), p.colour == 1);
        }
}

TEST_F(StagedBoard, SetUpPieceStandsOnItsSquareAndShowsItsRaisedPicture) {
    BoardGeometry* g = LoadBoard(FALSE);
    CChessPiece piece(g);
    piece.SetView(view);
    view->GetPieceList().Insert(&piece);
    // The arguments start with colour 1 and kind 3, then rank before file, as in the other calls
    // that take a square.
    ASSERT_TRUE(piece.Setup(1, 3, '8', 'd', TRUE, FALSE));  // black queen on d8
    int x = 0, y = 0;
    g->SquareToPoint('8', 'd', &x, &y, nullptr);
    EXPECT_EQ(piece.GetX(), x);
    EXPECT_EQ(piece.GetY(), y);
    EXPECT_EQ(piece.GetZ(), 80);

    piece.ShowRaised();
    EXPECT_TRUE(piece.IsRaised());
    EXPECT_TRUE(SamePixels(piece, *Member(g->GetSetPath(), g->GetArchive(), "OS37OWq3.bmp")));
    piece.ShowNormal();
    EXPECT_FALSE(piece.IsRaised());
    EXPECT_TRUE(SamePixels(piece, *Member(g->GetSetPath(), g->GetArchive(), "OS37OWq1.bmp")));
    EXPECT_TRUE(view->GetDirtyList()->IsEmpty());
    // The piece is a local, so it must leave the list before it is destroyed; TearDown would
    // otherwise walk to a dead sprite.
    view->GetPieceList().Remove(&piece);
}

TEST_F(StagedBoard, MissingPicturesFallBack) {
    BoardGeometry* g = LoadBoard(FALSE);
    // The first argument picks normal (0) or raised (1). The second follows the name table's own
    // order, not the kind order: the white queen is 5 here but kind 3 in SetPiece.
    g->SetPieceName(0, 5, "missing.bmp");  // white queen
    g->SetPieceName(1, 0, "missing.bmp");  // white pawn, raised
    // Loaded without palette mapping, because the fallback picture is expected with its stored
    // pixel values.
    auto null = Member(env->data, "gfx.bag", "null.bmp", false);

    CChessPiece queen(g);
    queen.SetView(view);
    // SetPiece reports the failure yet still leaves a picture in the sprite, the null one, so a
    // caller that ignores the result has something to draw.
    EXPECT_FALSE(queen.SetPiece(0, 3, FALSE));
    EXPECT_TRUE(SamePixels(queen, *null));

    CChessPiece pawn(g);
    pawn.SetView(view);
    ASSERT_TRUE(pawn.SetPiece(0, 0, FALSE));
    pawn.ShowRaised();  // no raised picture: the normal one stays
    EXPECT_FALSE(pawn.IsRaised());
    EXPECT_TRUE(SamePixels(pawn, *Member(g->GetSetPath(), g->GetArchive(), "OS37OWp2.bmp")));
}

}  // namespace
