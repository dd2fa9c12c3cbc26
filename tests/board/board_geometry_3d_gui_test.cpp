// The perspective and flying geometry: its point files, squares and points on a hand-made grid,
// and on a real board view every set the properties sheet can build, with the rendered
// pictures agreeing with the geometry files for all thirty cameras.
#include "board/board_geometry_3d.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "board/board_sets.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/board.h"
#include "media/dib.h"
#include "platform/afx/msgbox.h"
#include "support/board_fixtures.h"

using board_test::BoardApp;
using board_test::BoxCounter;
using board_test::StageFolder;

namespace {

namespace fs = std::filesystem;

// googletest calls SetUp once before the first test. QApplication keeps references to argc and
// argv for its whole life, hence the statics, and a process may hold only one instance, hence the
// check.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "board_geometry_3d_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
// The initialiser registers the environment during static initialisation, before the tests run.
// googletest takes ownership of the object, and the variable exists only to trigger the call.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// ---- The point files ---------------------------------------------------------------------------

TEST(PointFile, CommentsBlankAndTabLinesAreSkippedAndAShortFileEndsInZeros) {
    // Both files hold the same three points. The noisy one adds comment lines, an empty line, a
    // line starting with a tab and extra spaces; "\t7 7" must be skipped although it holds two
    // numbers.
    BoardApp env;
    env.tree.Write("install/plain.dat", "1 2\n3 4\n-5 6\n");
    env.tree.Write("install/noisy.dat", "; head\n1 2\n\n\t7 7\n3   4\n;x\n-5 6\n");
    // The arrays are left uninitialised, so the zeros expected at indexes 3 and 4 can only come
    // from ReadPointFile itself.
    POINT plain[5], noisy[5];
    EXPECT_EQ(BoardGeometry3D::ReadPointFile(env.InstallPath("plain.dat").c_str(), plain, 5), 3);
    EXPECT_EQ(BoardGeometry3D::ReadPointFile(env.InstallPath("noisy.dat").c_str(), noisy, 5), 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(plain[i].x, noisy[i].x) << i;
        EXPECT_EQ(plain[i].y, noisy[i].y) << i;
    }
    EXPECT_EQ(plain[2].x, -5);
    EXPECT_EQ(plain[2].y, 6);
    EXPECT_EQ(plain[4].x, 0);  // past the end
    EXPECT_EQ(plain[4].y, 0);
    // A missing file gives -1, which keeps it apart from a file that holds no points.
    EXPECT_EQ(BoardGeometry3D::ReadPointFile(env.InstallPath("absent.dat").c_str(), plain, 5), -1);
}

// ---- Squares on a hand-made grid ---------------------------------------------------------------

// A regular grid: square corners at (100 + 50 c, 50 + 40 r), square points at the centres.
class HandGeometry : public BoardGeometry3D {
  public:
    // Fills in by hand what a loaded set would supply, with no view attached. The grid, points and
    // corners must be in place before the two region calls, which come last for that reason.
    void Lay(BOOL flipped) {
        Init(nullptr, flipped);
        for (int r = 0; r <= 8; ++r)
            for (int c = 0; c <= 8; ++c)
                m_pGrid[r * 9 + c] = POINT{100 + 50 * c, 50 + 40 * r};
        // Point i belongs to row i / 8 and column i % 8. For i = 36 that is row 4, column 4,
        // giving (325, 230), the middle of the cell from (300, 210) to (350, 250).
        for (int i = 0; i < 64; ++i)
            m_pSquarePoints[i] = POINT{125 + 50 * (i % 8), 70 + 40 * (i / 8)};
        // The corners run round the outline: top left, top right, bottom right, bottom left.
        // Swapping the last two would make the outline cross itself.
        m_corners[0] = m_pGrid[0];
        m_corners[1] = m_pGrid[8];
        m_corners[2] = m_pGrid[80];
        m_corners[3] = m_pGrid[72];
        CreateSquareRegions();
        CreateBoardRegion();
    }
    void SetPoint(int index, POINT p) { m_pSquarePoints[index] = p; }
    // A table is allocated on first use and zeroed, so squares that were not set keep an offset of
    // 0. The config flag is switched on as well, since the tables are optional in a set.
    void UseOffsets(int table, int index, int value) {
        if (!m_pOffsetTables[table])
            m_pOffsetTables[table] = new std::int32_t[64]();
        m_pOffsetTables[table][index] = value;
        m_pConfig->offsetTables = 1;
    }
};

TEST(Geometry3D, PointsGiveSquaresFlippedAndNot) {
    HandGeometry g;
    // The point is (320, 230): column (320 - 100) / 50 = 4 and row (230 - 50) / 40 = 4, counted
    // from the top left. Unflipped, rank 8 is the top row, so this is e4. Flipped, rank 1 is on
    // top and the h-file on the left, so the same spot is d5.
    g.Lay(FALSE);
    // e4: row 4, column 4.
    const POINT e4{100 + 50 * 4 + 20, 50 + 40 * 4 + 20};
    char rank = 0, file = 0;
    ASSERT_EQ(g.PointToSquare(e4, &rank, &file), 1);
    EXPECT_EQ(rank, '4');
    EXPECT_EQ(file, 'e');
    HandGeometry flipped;
    flipped.Lay(TRUE);
    ASSERT_EQ(flipped.PointToSquare(e4, &rank, &file), 1);
    EXPECT_EQ(rank, '5');
    EXPECT_EQ(file, 'd');
    // The grid spans x from 100 to 500, so 99 is one pixel too far left and 600 is well past the
    // right edge. A miss makes PointToSquare return 0.
    EXPECT_TRUE(g.IsOutsideBoard(POINT{99, 100}));
    EXPECT_EQ(g.PointToSquare(POINT{600, 100}, &rank, &file), 0);
}

// Neighbouring squares share their border coordinates, so a click there could match two squares or
// none. The edge points lie halfway down the seven inner vertical lines.
TEST(Geometry3D, APointOnASharedEdgeBelongsToExactlyOneSquare) {
    HandGeometry g;
    g.Lay(FALSE);
    for (int r = 0; r < 8; ++r)
        for (int c = 1; c < 8; ++c) {
            char rank = 0, file = 0;
            const POINT edge{100 + 50 * c, 50 + 40 * r + 20};
            ASSERT_EQ(g.PointToSquare(edge, &rank, &file), 1) << r << " " << c;
            const POINT corner{100 + 50 * c, 50 + 40 * r};
            // With r = 0 the corner lies on the board's top border, where there are no squares
            // above. From r = 1 on, four squares meet at the point.
            if (r > 0) {
                EXPECT_EQ(g.PointToSquare(corner, &rank, &file), 1) << r << " " << c;
            }
        }
}

TEST(Geometry3D, PiecesStandOnTheirPointWithTheirKindsOffsets) {
    BoardApp env;
    HandGeometry g;
    g.Lay(FALSE);
    // A 40 x 60 sprite on a square whose point is (300, 200).
    const int index = g.SquareIndex('4', 'e');
    g.SetPoint(index, POINT{300, 200});
    CSprite plain;
    plain.Create(40, 60);
    int x = 0, y = 0;
    // The sprite is centred on the point and its bottom edge rests there: x = 300 - 40 / 2 = 280
    // and y = 200 - 60 = 140.
    g.SquareToPoint('4', 'e', &x, &y, &plain);
    EXPECT_EQ(x, 280);
    EXPECT_EQ(y, 140);
    // The knight reads table 2, the pawn table 4.
    g.UseOffsets(2, index, 7);
    // Offsets are added to y, so a positive one moves the piece down: 140 + 7 = 147 for the knight
    // and 140 - 3 = 137 for the pawn. Different values show that each kind reads its own table.
    g.UseOffsets(4, index, -3);
    CChessPiece knight(0, kKnightKind), pawn(0, kPawnKind);
    knight.Create(40, 60);
    pawn.Create(40, 60);
    g.SquareToPoint('4', 'e', &x, &y, &knight);
    EXPECT_EQ(y, 147);
    g.SquareToPoint('4', 'e', &x, &y, &pawn);
    EXPECT_EQ(y, 137);
}

// The bitmap name is built from the tile set as two digits and the square as an unflipped picture
// would label that place. On a flipped board b2 is drawn where g7 would be, so its marker is the
// g7 one.
TEST(Geometry3D, MarkerNamesAreTheSquaresAsThePictureShowsThem) {
    BoardApp env;
    HandGeometry g;
    g.Lay(FALSE);
    g.GetConfig()->tileSet = 5;
    char member[32], archive[32], folder[300];
    g.MarkerNames('2', 'b', member, archive, folder);
    EXPECT_STREQ(member, "hs05tb2.bmp");
    EXPECT_STREQ(archive, "hs05t.bag");
    HandGeometry f;
    f.Lay(TRUE);
    f.GetConfig()->tileSet = 14;
    f.GetConfig()->copiedFiles = 1;
    f.MarkerNames('2', 'b', member, archive, folder);
    EXPECT_STREQ(member, "hsf14tg7.bmp");
    EXPECT_STREQ(archive, "hsf14t.bag");
    EXPECT_NE(std::string(folder).find("tiles\\flying\\"), std::string::npos);
}

// ---- Every set on a real board view ------------------------------------------------------------

class StagedSets : public ::testing::Test {
  protected:
    // A skip returns from SetUp before env and view are set, so TearDown must cope with a null
    // view.
    void SetUp() override {
        if (StageFolder().empty() || !fs::exists(StageFolder() + "/disc1/sets3d/05/ST/ST05OW.bag"))
            GTEST_SKIP() << "no staged 3-D data: run kestrix-data --out build/stage";
        env = std::make_unique<BoardApp>(StageFolder() + "/disc1/");
        view = new CChessBdView;
        ASSERT_TRUE(view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
        // The piece and overlay lists report their changes to the view's dirty list. The link is
        // made here, before any geometry adds sprites to them.
        view->GetPieceList().GetNotifier()->SetDirtyList(view->GetDirtyList());
        view->GetOverlayList().GetNotifier()->SetDirtyList(view->GetDirtyList());
    }
    void TearDown() override {
        if (!view)
            return;
        // Drop works through the view, so it has to run before the window is destroyed.
        Drop();
        view->DestroyWindow();
    }
    // Returns the view to having no set, so that one view can serve every choice in turn. The
    // slots in m_pieces are cleared along with the list, or they would still point at its deleted
    // sprites. Markers go before the geometry because they sit in the view's overlay list and the
    // geometry is what removes them.
    void Drop() {
        view->GetPieceList().DeleteAll();
        for (CChessPiece*& slot : view->m_pieces)
            slot = nullptr;
        if (view->m_pGeometry) {
            view->m_pGeometry->RemoveAllMarkers();
            delete view->m_pGeometry;
            view->m_pGeometry = nullptr;
        }
    }
    // Writes the choice's record as "quick3d.cfg" (copying a flying set's files as the view's
    // properties command does) and loads it; the geometry, or null when Create failed.
    BoardGeometry3D* Load(const board_sets::Choice& c, BOOL flipped) {
        Drop();
        const board_sets::Built b = board_sets::BuildConfig(c, "3d custom board");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadConfig opens the file.
        std::ofstream(env->InstallPath("quick3d.cfg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&b.record), sizeof b.record);
        // A flying set is read from the install folder, so its data file, archive and offset file
        // are copied there first. The record's folder uses backslashes, which are turned into
        // slashes so that the path also works where a backslash is no separator. Overwriting is
        // allowed because successive choices can share file names.
        if (c.kind == 2) {
            std::string folder = b.record.setFolder;
            for (char& ch : folder)
                if (ch == '\\')
                    ch = '/';
            for (const char* name : {b.record.dataFile, b.record.archive, b.record.offsetFile})
                fs::copy_file(env->data + folder + name, env->InstallPath(name),
                              fs::copy_options::overwrite_existing);
        }
        auto* g = new BoardGeometry3D;
        // The view gets the pointer before loading starts, so after a failed load the next Drop
        // still finds the geometry and deletes it.
        view->m_pGeometry = g;
        g->Init(view, flipped);
        if (!g->LoadConfig("quick3d.cfg"))
            return nullptr;
        return g;
    }
    std::unique_ptr<BoardApp> env;
    CChessBdView* view = nullptr;
};

// Lists the perspective sets (kind 1) for three sizes with both colour variants, then the flying
// sets (kind 2) for 27 viewpoints. The boards and pieces come from the offered lists, so the tests
// follow any change to what the sheet offers.
std::vector<board_sets::Choice> EveryChoice() {
    std::vector<board_sets::Choice> all;
    for (int size = 0; size < 3; ++size)
        for (int board : board_sets::OfferedBoards(1, size))
            for (int pieces : board_sets::OfferedPieces(1, size))
                for (bool variant : {true, false}) {
                    board_sets::Choice c;
                    c.kind = 1;
                    c.size = size;
                    c.board = board;
                    c.pieces = pieces;
                    c.colourVariant = variant;
                    all.push_back(c);
                }
    for (int view = 0; view < 27; ++view)
        for (int board : board_sets::OfferedBoards(2, 0))
            for (int pieces : board_sets::OfferedPieces(2, 0)) {
                board_sets::Choice c;
                c.kind = 2;
                c.board = board;
                c.pieces = pieces;
                c.viewpoint = view;
                // A flying set gets a single variant per combination, and the flag is set for
                // board 4 alone.
                c.colourVariant = board == 4;
                all.push_back(c);
            }
    return all;
}

// Loads each choice into the same view, builds its sprites and expects 32 pieces and no message
// box. The box count is never reset, so it must stay 0 over the whole loop.
TEST_F(StagedSets, EveryRecordTheSheetBuildsLoadsWithItsThirtyTwoPieces) {
    BoxCounter boxes;
    for (const board_sets::Choice& c : EveryChoice()) {
        BoardGeometry3D* g = Load(c, FALSE);
        // There is no geometry to ask when loading fails, so the record is built again to name the
        // archive in the message.
        ASSERT_NE(g, nullptr) << board_sets::BuildConfig(c, "").record.archive;
        view->BuildPieceSprites(FALSE, "");
        int on = 0, nulls = 0;
        for (CChessPiece* piece : view->m_pieces)
            if (piece) {
                ++on;
                // A sprite of exactly 30 by 30 counts as a null piece; both sides must match. The
                // comparison adds 1 or 0.
                nulls += piece->GetWidth() == 30 && piece->GetHeight() == 30;
            }
        EXPECT_EQ(on, 32) << g->GetArchive();
        EXPECT_EQ(nulls, 0) << g->GetArchive();
        ASSERT_EQ(boxes.count, 0) << g->GetArchive();
    }
}

// The camera of each of the 30 tile sets, by one set that uses it.
std::vector<board_sets::Choice> OneChoicePerCamera() {
    // Three perspective sizes and 27 flying viewpoints make the 30 cameras. Board and pieces do
    // not affect the camera, so one pair is enough for each.
    std::vector<board_sets::Choice> out;
    for (int size = 0; size < 3; ++size) {
        board_sets::Choice c;
        c.kind = 1;
        c.size = size;
        c.board = board_sets::OfferedBoards(1, size)[0];
        c.pieces = board_sets::OfferedPieces(1, size)[0];
        out.push_back(c);
    }
    for (int view = 0; view < 27; ++view) {
        board_sets::Choice c;
        c.kind = 2;
        c.board = 10;
        c.pieces = 9;
        c.viewpoint = view;
        out.push_back(c);
    }
    return out;
}

// Palette indexes from 16 up form ramps of 48. Index 130 gives (130 - 16) / 48 = 2, a light
// square, and 160 gives 3, a dark one. Indexes below 16 belong to no ramp and give -1.
int RampOf(BYTE index) {
    return index < 16 ? -1 : (index - 16) / 48;  // 2 light squares, 3 dark squares
}

// Checks the pictures against the point files for each camera, both ways round. Every square's
// point must land on the right colour, map back to the same square and lie inside its marker;
// every piece must stand on its point and overlap its neighbour in the right order.
TEST_F(StagedSets, PicturesAndGeometryAgreeForEveryCamera) {
    BoxCounter boxes;
    for (const board_sets::Choice& c : OneChoicePerCamera()) {
        for (BOOL flipped : {FALSE, TRUE}) {
            BoardGeometry3D* g = Load(c, flipped);
            ASSERT_NE(g, nullptr);
            SCOPED_TRACE(std::string(g->GetArchive()) + (flipped ? " flipped" : ""));
            // The picture as stored (the view maps its own copy to its palette).
            auto board = std::make_unique<CDIB>();
            ASSERT_TRUE(board->Load(g->GetSetPath(), g->GetArchive(), g->GetBoardBitmap()));
            for (char rank = '1'; rank <= '8'; ++rank)
                for (char file = 'a'; file <= 'h'; ++file) {
                    const int index = g->SquareIndex(rank, file);
                    const POINT centre = g->GetSquarePoints()[index];
                    // a1 is dark.
                    const bool dark = ((rank - '1') + (file - 'a')) % 2 == 0;
                    EXPECT_EQ(RampOf(*board->GetPixelAddress(centre.x, centre.y)), dark ? 3 : 2)
                        << rank << file;
                    char r = 0, f = 0;
                    ASSERT_EQ(g->PointToSquare(centre, &r, &f), 1) << rank << file;
                    EXPECT_EQ(r, rank);
                    EXPECT_EQ(f, file);
                    // The marker covers the square's centre.
                    g->AddMarker(rank, file);
                    // The head of the overlay list is this square's marker, because the marker of
                    // the square before was removed at the end of its round.
                    POSITION pos = view->GetOverlayList().GetHeadPosition();
                    ASSERT_NE(pos, nullptr) << rank << file;
                    RECT box{};
                    view->GetOverlayList().GetNextSprite(pos)->GetRect(&box);
                    EXPECT_TRUE(centre.x > box.left && centre.x < box.right && centre.y > box.top &&
                                centre.y < box.bottom)
                        << rank << file;
                    g->RemoveMarker(rank, file);
                }
            // Each piece's base centre stands on its square's point: the sprite is solid there.
            view->BuildPieceSprites(FALSE, "");
            // Mode 0 is a view from the front, where pieces overlap along a file. The other modes
            // are side views, where they overlap along a rank.
            const int mode = int(g->GetDepthMode());
            for (CChessPiece* piece : view->m_pieces) {
                if (!piece || !piece->IsOnBoard())
                    continue;
                const POINT point =
                    g->GetSquarePoints()[g->SquareIndex(piece->GetRank(), piece->GetFile())];
                // The square's point in the sprite's own coordinates. A 40 x 60 piece at (280,
                // 147) on the point (300, 200) gives (20, 53), inside the sprite. With no offset
                // ly would be 60, one row below it, so the check also depends on the offset
                // tables.
                const int lx = point.x - piece->GetX(), ly = point.y - piece->GetY();
                // This must hold before the pixel is read, since the address would otherwise lie
                // outside the sprite's bitmap.
                ASSERT_TRUE(lx >= 0 && ly >= 0 && lx < piece->GetWidth() && ly < piece->GetHeight())
                    << piece->GetRank() << piece->GetFile();
                // The sprite's top left pixel serves as the background colour; a solid spot must
                // differ from it.
                EXPECT_NE(*piece->GetPixelAddress(lx, ly), *piece->GetPixelAddress(0, 0))
                    << piece->GetRank() << piece->GetFile();
                // The piece in front is drawn over the one behind it: on one file for the views
                // from the front, on one rank for the side views.
                const char nextRank = char(piece->GetRank() + 1),
                           nextFile = char(piece->GetFile() + 1);
                CChessPiece* behind = mode == 0 ? view->FindPieceOn(nextRank, piece->GetFile())
                                                : view->FindPieceOn(piece->GetRank(), nextFile);
                if (!behind)
                    continue;
                // Unflipped the front is rank 1 (and the a-file from the a-file side).
                const bool frontIsLower = mode == 2 ? flipped : !flipped;
                if (frontIsLower) {
                    EXPECT_GT(piece->GetZ(), behind->GetZ())
                        << piece->GetRank() << piece->GetFile();
                } else {
                    EXPECT_LT(piece->GetZ(), behind->GetZ())
                        << piece->GetRank() << piece->GetFile();
                }
            }
            EXPECT_EQ(boxes.count, 0);
        }
    }
}

// ---- Files that are missing, short or wrong --------------------------------------------------

// One set's files copied from the stage into a data folder of its own, then broken one way.
class BrokenSet : public ::testing::Test {
  protected:
    // The five files are copied into this test's own data folder, so a case can delete or rewrite
    // them without touching the stage that other tests read.
    void SetUp() override {
        if (StageFolder().empty() || !fs::exists(StageFolder() + "/disc1/sets3d/05/ST/ST05OW.bag"))
            GTEST_SKIP() << "no staged 3-D data: run kestrix-data --out build/stage";
        env = std::make_unique<BoardApp>();
        const std::string from = StageFolder() + "/disc1/";
        fs::create_directories(env->data + "sets3d/05/ST");
        fs::create_directories(env->data + "tiles");
        for (const char* name : {"ST05OW.bag", "ST05OW.dat", "ST05OW.flt"})
            fs::copy_file(from + "sets3d/05/ST/" + name, env->data + "sets3d/05/ST/" + name);
        for (const char* name : {"hs05t.dat", "hs05t.bag"})
            fs::copy_file(from + "tiles/" + name, env->data + "tiles/" + name);
        view = new CChessBdView;
        ASSERT_TRUE(view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
        view->GetPieceList().GetNotifier()->SetDirtyList(view->GetDirtyList());
        view->GetOverlayList().GetNotifier()->SetDirtyList(view->GetDirtyList());
    }
    void TearDown() override {
        if (!view)
            return;
        // The view is never given this geometry, so the fixture owns it and deletes it, while the
        // view it was initialised with still exists.
        delete geometry;
        view->DestroyWindow();
    }
    // Loads the record of Classic Staunton on oak, small, as changed by `edit`.
    int Load(const std::function<void(BoardConfig&)>& edit) {
        board_sets::Choice c;
        c.kind = 1;
        c.board = 10;
        c.pieces = 9;
        board_sets::Built b = board_sets::BuildConfig(c, "3d custom board");
        edit(b.record);
        std::ofstream(env->InstallPath("quick3d.cfg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&b.record), sizeof b.record);
        geometry = new BoardGeometry3D;
        geometry->Init(view, FALSE);
        return geometry->LoadConfig("quick3d.cfg");
    }

  public:
    // These members are public because the lambdas in the test reach them through a BrokenSet
    // reference. The test's class derives from BrokenSet, and protected access does not extend to
    // objects named by the base type.
    std::string SetFile(const char* name) const { return env->data + "sets3d/05/ST/" + name; }

    std::unique_ptr<BoardApp> env;
    CChessBdView* view = nullptr;
    BoardGeometry3D* geometry = nullptr;
};

TEST_F(BrokenSet, BadFilesGiveAClearMessageAndDefinedPoints) {
    // `created` is the result expected from Load. An empty `box` means that no message may appear;
    // otherwise exactly one must.
    struct Case {
        const char* name;
        std::function<void(BrokenSet&)> breakIt;
        std::function<void(BoardConfig&)> edit;
        int created;
        std::string box;
    };
    auto keep = [](BoardConfig&) {};
    // Damage to secondary files, such as missing marker positions or a bad offset line, still
    // gives a loaded set. A missing set geometry, a folder that leads out of the data folder or a
    // record of the wrong kind makes the load return 0.
    const Case cases[] = {
        {"missing marker positions",
         [](BrokenSet& t) { fs::remove(t.env->data + "tiles/hs05t.dat"); }, keep, 1, "61483"},
        {"missing set geometry", [](BrokenSet& t) { fs::remove(t.SetFile("ST05OW.dat")); }, keep, 0,
         "61484"},
        {"a geometry file of 100 points",
         [](BrokenSet& t) {
             std::ifstream in(t.SetFile("ST05OW.dat"));
             std::string line, kept;
             // Keeps the first 100 lines that are neither empty nor comments, so the shortened
             // file holds exactly 100 points. The count is tested before getline, so no extra line
             // is read.
             for (int points = 0; points < 100 && std::getline(in, line);)
                 if (!line.empty() && line[0] != ';') {
                     kept += line + "\n";
                     ++points;
                 }
             // The input is closed before the same path is opened again and truncated; the kept
             // lines are already in memory.
             in.close();
             std::ofstream(t.SetFile("ST05OW.dat"), std::ios::trunc) << kept;
         },
         keep, 1, ""},
        {"nine numbers on an offset line",
         [](BrokenSet& t) {
             std::ofstream(t.SetFile("ST05OW.flt"), std::ios::trunc) << "1 2 3 4 5 6 7 8 9\n";
         },
         keep, 1, "61497"},
        {"a set folder leading out", [](BrokenSet&) {},
         [](BoardConfig& r) { std::snprintf(r.setFolder, sizeof r.setFolder, "sets3d\\..\\..\\"); },
         0, ""},
        {"a flat record", [](BrokenSet&) {},
         [](BoardConfig& r) {
             // The whole record is replaced by a valid one for a flat set, so it is the kind of
             // set that gets refused, not a damaged field.
             board_sets::Choice flat;
             flat.kind = 0;
             flat.size = 2;
             flat.pieces = 2;
             flat.board = 11;
             r = board_sets::BuildConfig(flat, "2d custom board").record;
         },
         0, "61484"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand so that each case starts from whole files and a new view.
        // The first round discards what googletest set up, and the last round's objects are left
        // for its own TearDown.
        TearDown();
        SetUp();
        c.breakIt(*this);
        std::vector<std::string> boxes;
        // Stands in for the real message box, which would wait for a user: it records the text and
        // answers OK. It captures `boxes` by reference, so it is removed below before the vector
        // goes out of scope.
        win::SetMessageBoxResponder([&](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        EXPECT_EQ(Load(c.edit), c.created);
        win::SetMessageBoxResponder(nullptr);
        if (c.box.empty()) {
            // boxes.front() is evaluated only if the check fails, and then the vector has at least
            // one entry.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
        }
        // Every point is defined: read, or (0, 0).
        for (int i = 0; i < 64; ++i) {
            // This is checked after failed loads too: the points must have been set even when no
            // geometry file was read.
            const POINT p = geometry->GetSquarePoints()[i];
            EXPECT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600) << i;
        }
        if (std::string(c.name) == "a geometry file of 100 points") {
            // Two skipped, two anchors, four corners, 81 grid points: 11 square points read.
            EXPECT_NE(geometry->GetSquarePoints()[10].x, 0);
            EXPECT_EQ(geometry->GetSquarePoints()[11].x, 0);
        }
    }
}

// The first call names a flying set's three files, which must go. The second passes names of other
// kinds, and the files written under those names at the start must survive both calls.
TEST_F(BrokenSet, OnlyTheFlyingSetsOwnFilesAreDeletedFromTheInstallFolder) {
    for (const char* name : {"07.dat", "BYF07.bag", "BYF07.flt", "quick2d.cfg", "keep.bag"})
        env->tree.Write(std::string("install/") + name, "x");
    // Points the program's install folder at the test's own one, so the deletions happen among the
    // files just written.
    TheApp().m_paths.installFolder = env->install;
    BoardConfig record{};
    std::snprintf(record.dataFile, sizeof record.dataFile, "07.dat");
    std::snprintf(record.archive, sizeof record.archive, "BYF07.bag");
    std::snprintf(record.offsetFile, sizeof record.offsetFile, "BYF07.flt");
    view->DeleteCopiedSetFiles(record);
    for (const char* name : {"07.dat", "BYF07.bag", "BYF07.flt"})
        EXPECT_FALSE(fs::exists(env->InstallPath(name))) << name;
    // Names read from a record that are no flying set's files stay.
    std::snprintf(record.dataFile, sizeof record.dataFile, "quick2d.cfg");
    std::snprintf(record.archive, sizeof record.archive, "keep.bag");
    std::snprintf(record.offsetFile, sizeof record.offsetFile, "..\\x.flt");
    view->DeleteCopiedSetFiles(record);
    EXPECT_TRUE(fs::exists(env->InstallPath("quick2d.cfg")));
    EXPECT_TRUE(fs::exists(env->InstallPath("keep.bag")));
}

}  // namespace
