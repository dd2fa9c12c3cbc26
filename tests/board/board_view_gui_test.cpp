// The board view as the program makes it: the board template opens it in its board frame over
// the staged data; it shows the start position with its 32 sprites, fits its frame to the board,
// flips, re-shows positions with the sprites it has, and answers its messages.
#include "board/board_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/chess_piece.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/presentation_code.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "frames/view_broadcast.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "media/media_host.h"
#include "media/sound_system.h"
#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/system_palette.h"
#include "platform/win/keyboard.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds or `seconds` pass; whether it holds.
template <class Done>
bool WaitUntil(Done done, int seconds) {
    // The condition is tested before the clock, so one that already holds gives true even with
    // zero seconds. Events are handled in slices of at most about 10 ms, which keeps the condition
    // checked often while timers and posted messages run.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// An unset variable gives an empty string instead of a null pointer, which std::string could not
// be built from. SetUp's assertions then report the missing data.
std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "";
}

class BoardViewTest : public ::testing::Test {
  protected:
    // Runs once for the suite. The QApplication comes first because everything after it may use
    // Qt, and the resource handle is set before a fixture loads a frame, string or dialog. The
    // application object is shared by the tests, so each one must put back the fields it changes.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "board_view_gui_test";
        static char* argv[] = {name, nullptr};
        qapp = new QApplication(argc, argv);
        win::AttachGuiThread();
        app = new CChessApp;
        library = LoadLibrary((Stage() + "/kestrix/kestrix.so").c_str());
        AfxSetResourceHandle(library);
        InstallBoardFrameHooks();
    }

    void SetUp() override {
        // The library is loaded in SetUpTestSuite but checked here, so that each test fails with a
        // clear message instead of running without resources.
        ASSERT_NE(library, nullptr) << "the staged resource library";
        ASSERT_TRUE(fs::exists(Stage() + "/kestrix/quick2d.cfg")) << "run kestrix-data first";
        // Each test gets its own install folder holding copies, so what is written there does not
        // reach the staged data or the next test.
        install = std::make_unique<testing_support::TempTree>();
        fs::copy_file(Stage() + "/kestrix/quick2d.cfg", install->Path("quick2d.cfg"));
        fs::copy_file(Stage() + "/kestrix/quick2d.cfg", install->Path("quick3d.cfg"));
        app->m_paths.installFolder = install->Root() + "/";
        app->m_paths.disc1Folder = Stage() + "/disc1/";
        app->m_paths.disc2Folder = Stage() + "/disc2/";
        app->m_paths.dataFolder = Stage() + "/disc1/";
        media::SetInstallFolder(app->m_paths.installFolder);
        media::SetDataFolder(app->m_paths.dataFolder);
        // The palette is process-wide state; resetting it keeps colours from an earlier test's
        // view out of this one.
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        app->m_settings.windows[core::kRecordBoard] = core::WindowRecord{10, 20, 300, 300, 1};
        // The shared board and the working tree are renewed before the view opens, since the
        // application outlives the tests and the view shows the current position as soon as it is
        // made.
        app->ResetSharedBoard();
        app->m_trees.SetInstallFolder(app->m_paths.installFolder);
        app->m_trees.Activate();
        app->m_trees.CreateWorkingTree("unnamed.tre");

        // The main frame must exist and be m_pMainWnd before the template opens a document,
        // because the board frame is created as its child.
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        // The template ties document, frame and view together: OpenDocumentFile(nullptr) below
        // makes one of each, and the view is then fetched from the document.
        docTemplate =
            new CMultiDocTemplate(IDR_BOARD, RUNTIME_CLASS(CChessDoc), RUNTIME_CLASS(CBoardFrame),
                                  RUNTIME_CLASS(CChessBdView));
        app->AddDocTemplate(docTemplate);
        CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->Views().size(), 1u);
        view = dynamic_cast<CChessBdView*>(doc->Views().front());
        ASSERT_NE(view, nullptr);
        // Lets messages posted during opening arrive before the test body looks at the board.
        QApplication::processEvents();
    }

    // Held keys and hooks are global, so they are cleared first. Destroying the main window takes
    // the board view with it, and pending events are handled before the tree closes, so a late
    // message still finds the record. A test that closed the window itself leaves m_pMainWnd null.
    void TearDown() override {
        win::ReleaseAllKeys();
        FlowHooks().beginWaitCursor = nullptr;
        FlowHooks().endWaitCursor = nullptr;
        PlayHooks().runResultScene = nullptr;
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        QApplication::processEvents();
        app->m_trees.CloseTree();
    }

    // Square -> (colour, kind) of the on-board sprites; a square with two sprites fails.
    std::map<std::string, std::pair<int, int>> Shown() {
        std::map<std::string, std::pair<int, int>> shown;
        for (int i = 0; i < 32; ++i) {
            // An empty slot or a sprite that is off the board, such as a captured piece's, is
            // passed over, so the map can have fewer than 32 entries.
            CChessPiece* p = view->GetPieceSlot(i);
            if (!p || !p->IsOnBoard())
                continue;
            std::string square{p->GetFile(), p->GetRank()};
            EXPECT_FALSE(shown.count(square)) << "two sprites on " << square;
            shown[square] = {p->GetColour(), p->GetKind()};
            // Each call also checks the pixel position against the geometry, so comparing Shown()
            // with a position tests where the sprites stand as well as what they are.
            int x = 0, y = 0;
            view->GetGeometry()->SquareToPoint(p->GetRank(), p->GetFile(), &x, &y, p);
            EXPECT_EQ(p->GetX(), x) << square;
            EXPECT_EQ(p->GetY(), y) << square;
        }
        return shown;
    }

    // Builds the same map from a Board: key file then rank, such as "e2", value black (1) or not
    // (0) and the kind. The two maps can then be compared with one equality.
    static std::map<std::string, std::pair<int, int>> Expected(const Board& board) {
        std::map<std::string, std::pair<int, int>> m;
        for (int i = 0; i < 64; ++i)
            if (board[i] != kEmpty)
                m[std::string{FileCharOf(i), RankCharOf(i)}] = {IsBlackPiece(board[i]),
                                                                IndexFromPiece(board[i])};
        return m;
    }

    // Being a set, it drops repeats and holds nullptr if any slot is empty; equality of two such
    // sets means the same sprite objects are in use, whatever slot they sit in.
    std::set<CChessPiece*> Slots() {
        std::set<CChessPiece*> s;
        for (int i = 0; i < 32; ++i)
            s.insert(view->GetPieceSlot(i));
        return s;
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    std::unique_ptr<testing_support::TempTree> install;
    CMDIFrameWnd* main = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
    CChessBdView* view = nullptr;
};

TEST_F(BoardViewTest, OpensOnTheStartPositionSeenFromBlackInAFrameFittedToTheBoard) {
    EXPECT_EQ(g_hBoardView.load(), view->m_hWnd);
    EXPECT_TRUE(app->IsViewOpen(kViewBoard));
    ASSERT_NE(view->GetGeometry(), nullptr);
    EXPECT_TRUE(view->GetGeometry()->IsFlipped());
    EXPECT_EQ(view->GetPieceList().GetCount(), 32);
    EXPECT_EQ(Shown(), Expected(StartingBoard()));
    // No slot is empty, so together with the list count of 32 each piece has its sprite.
    EXPECT_EQ(Slots().count(nullptr), 0u);

    CDIB* board = view->GetGeometry()->GetBoardDib();
    ASSERT_NE(board, nullptr);
    auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MinTrackSize(), (SIZE{100, 100}));
    const SIZE max = frame->MaxTrackSize();
    // The largest track size covers the board picture plus the frame's own borders, hence at least
    // and not equal. The frame opens at exactly that size.
    EXPECT_GE(max.cx, board->Width());
    EXPECT_GE(max.cy, board->Height());
    RECT r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, max.cx);
    EXPECT_EQ(r.bottom - r.top, max.cy);
    // The title has both sides in it.
    EXPECT_FALSE(frame->GetWindowText().IsEmpty());

    // The start position is also written as a PNG for a person to look at, under KESTRIX_BUILD or,
    // if that is unset, the working directory.
    fs::path out =
        fs::path(std::getenv("KESTRIX_BUILD") ? std::getenv("KESTRIX_BUILD") : ".") / "e2e-output";
    fs::create_directories(out);
    CDIB* buffer = view->GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    QImage image(buffer->Width(), buffer->Height(), QImage::Format_RGB32);
    for (int y = 0; y < buffer->Height(); ++y)
        for (int x = 0; x < buffer->Width(); ++x) {
            // The back buffer stores palette indices, so each byte is looked up in the colour
            // table before it becomes an RGB pixel.
            const RGBQUAD c = buffer->GetColorTable()[*buffer->GetPixelAddress(x, y)];
            image.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    EXPECT_TRUE(image.save(QString::fromStdString((out / "board_start.png").string())));
}

// The pieces slide together, each flush a step of all of them, their rectangles overlapping
// one another's: what every flush shows is what a full repaint of the board shows.
TEST_F(BoardViewTest, SlidingAllPiecesShowsWhatAFullRepaintShows) {
    QImage* screen = view->ScreenImage();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(view->GetBackBuffer(), nullptr);
    // The area compared is the board cut down to the screen image, since the back buffer may be
    // larger than what the view shows.
    const QRect board =
        QRect(0, 0, view->GetBackBuffer()->Width(), view->GetBackBuffer()->Height()) &
        screen->rect();
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (int i = 0; i < 32; ++i) {
            CChessPiece* p = view->GetPieceSlot(i);
            ASSERT_NE(p, nullptr);
            // The steps differ by slot so that neighbours cross: x grows by 3 to 6, odd slots go
            // down and even ones up. Slot 5 moves by 3 + 1 = 4 and 5 * 3 = 15, slot 4 by 3 and -4
            // * 2 = -8.
            p->SetPosition(p->GetX() + 3 + i % 4, p->GetY() + (i % 2 ? 5 : -4) * (1 + i % 3));
        }
        // The order matters: the flush draws just the dirty rectangles, copy() takes a separate
        // image of the result, and only then does OnUpdate repaint everything. Repainting first
        // would hide whatever the flush had missed.
        view->FlushDirtyRects();
        const QImage composed = view->ScreenImage()->copy(board);
        view->OnUpdate(nullptr, 0, nullptr);
        ASSERT_EQ(composed, view->ScreenImage()->copy(board));
    }
}

TEST_F(BoardViewTest, FlipPutsA1AtTheTopRightAndBack) {
    // A missing piece is reported and gives (0, 0), so the test goes on without a null pointer. In
    // the start position both corners used here, a1 and h8, hold rooks.
    auto cornerOf = [&](char rank, char file) {
        CChessPiece* p = view->FindPieceOn(rank, file);
        EXPECT_NE(p, nullptr);
        return p ? std::pair<int, int>{p->GetX(), p->GetY()} : std::pair<int, int>{};
    };
    // Seen from Black at first: a1 is at the top right. Flip (the command) shows it from White.
    view->SendMessage(WM_COMMAND, ID_BOARD_FLIP, 0);
    EXPECT_FALSE(view->GetGeometry()->IsFlipped());
    auto a1 = cornerOf('1', 'a'), h8 = cornerOf('8', 'h');
    EXPECT_LT(a1.first, h8.first);
    EXPECT_GT(a1.second, h8.second);
    // The second turn goes through the message instead of the menu command, so both ways of
    // flipping are covered and the board ends as it began.
    view->SendMessage(UM_FLIP_BOARD, 0, 0);
    EXPECT_TRUE(view->GetGeometry()->IsFlipped());
    a1 = cornerOf('1', 'a');
    h8 = cornerOf('8', 'h');
    EXPECT_GT(a1.first, h8.first) << "a1 at the right";
    EXPECT_LT(a1.second, h8.second) << "a1 at the top";
    EXPECT_EQ(Shown(), Expected(StartingBoard()));
}

TEST_F(BoardViewTest, SyncPiecesReusesTheSpritesItHas) {
    // Keyed by sprite and not by square, so two like pieces swapping places would show up as a
    // move.
    std::map<CChessPiece*, std::pair<int, int>> before;
    for (CChessPiece* p : Slots())
        before[p] = {p->GetX(), p->GetY()};
    // Syncing to the position already shown must leave each sprite where it is.
    view->SyncPieces(StartingBoard());
    for (CChessPiece* p : Slots())
        EXPECT_EQ((std::pair<int, int>{p->GetX(), p->GetY()}), before[p]) << "a sprite moved";

    // 1. e4 d5 2. exd5: one piece fewer, moved pawns; the same 32 sprites show it.
    Board b = StartingBoard();
    auto idx = [](const char* sq) { return SquareIndex(sq[0], sq[1]); };
    // The position is set up directly: e2 and d7 are emptied and d5, where Black's pawn was taken,
    // holds White's. That is 32 men less one, the 31 counted at the end.
    b[idx("e2")] = kEmpty;
    b[idx("d7")] = kEmpty;
    b[idx("d5")] = kWhitePawn;
    const std::set<CChessPiece*> sprites = Slots();
    view->SyncPieces(b);
    // The captured pawn's sprite stays in its slot but off the board; sprites are moved or given a
    // new piece, not deleted and made again.
    EXPECT_EQ(Slots(), sprites);
    EXPECT_EQ(Shown(), Expected(b));
    int onBoard = 0;
    for (CChessPiece* p : Slots())
        onBoard += p->IsOnBoard() ? 1 : 0;
    EXPECT_EQ(onBoard, 31);
}

TEST_F(BoardViewTest, UnforcedShowPositionWithNothingPlayedLeavesTheBoard) {
    Board other = StartingBoard();
    other[SquareIndex('e', '2')] = kEmpty;
    // With no move by the user, none held back and no browse question pending, a message whose
    // first parameter is 0 has nothing to show.
    app->m_userHasMoved = 0;
    MoveHeldBackFlag() = 0;
    g_browseQuestion = 0;
    view->SendMessage(UM_SHOW_POSITION, 0, 0);
    EXPECT_FALSE(view->m_browse);
    EXPECT_EQ(Shown(), Expected(StartingBoard()));
}

// A jump posts the node to show; a new game or an opened game replaces the record before the
// message arrives. The node of the old record is not read: the board keeps what it shows.
TEST_F(BoardViewTest, ShowPositionPostedForARecordSinceReplacedLeavesTheBoard) {
    // This position differs from the start by the e-pawn's move, so the board's contents tell
    // whether the node was shown.
    Board other = StartingBoard();
    other[SquareIndex('e', '2')] = kEmpty;
    other[SquareIndex('e', '4')] = kWhitePawn;
    MoveRecord* root = GetLineNode(0);
    ASSERT_NE(root, nullptr);
    MoveRecord* child = AllocMoveRecord();
    ASSERT_NE(child, nullptr);
    child->Init(other);
    child->LinkToParent(*root);
    // Posted, not sent: the message waits in the queue while the next line replaces the record the
    // node belongs to. By the time processEvents delivers it, the pointer refers to the old record
    // and must not be followed.
    view->PostMessage(UM_SHOW_POSITION, 1, LPARAM(child));
    app->m_trees.CreateWorkingTree("unnamed.tre");
    QApplication::processEvents();
    EXPECT_FALSE(view->m_browse);
    EXPECT_EQ(Shown(), Expected(StartingBoard()));

    // A node of the record in place is shown.
    child = AllocMoveRecord();
    ASSERT_NE(child, nullptr);
    // The counterpart to the first half: the same position under the current record is shown and
    // turns browsing on. Without it, a view that ignored the message altogether would pass.
    child->Init(other);
    child->LinkToParent(*GetLineNode(0));
    view->PostMessage(UM_SHOW_POSITION, 1, LPARAM(child));
    QApplication::processEvents();
    EXPECT_TRUE(view->m_browse);
    EXPECT_EQ(Shown(), Expected(other));
}

TEST_F(BoardViewTest, GameStartedTurnsTheBoardOnlyWhenItFacesTheWrongSide) {
    // Each case gives the side faced before, the message's parameter and the side expected after.
    // White at the bottom (1) must end unflipped and 0 flipped, whichever way the board stood.
    struct Case {
        bool flippedBefore;
        WPARAM whiteAtBottom;
        bool flippedAfter;
    };
    for (const Case c :
         {Case{true, 1, false}, Case{false, 1, false}, Case{false, 0, true}, Case{true, 0, true}}) {
        // Sets the starting side. In the listed order each case begins where the one before should
        // have ended, so this flip matters after a failure or when cases are reordered.
        if (view->GetGeometry()->IsFlipped() != c.flippedBefore)
            view->OnFlipBoard();
        view->SendMessage(UM_GAME_STARTED, c.whiteAtBottom, 0);
        EXPECT_EQ(bool(view->GetGeometry()->IsFlipped()), c.flippedAfter)
            << "from " << c.flippedBefore << " with White at the bottom " << c.whiteAtBottom;
    }
}

TEST_F(BoardViewTest, ClosingClearsTheHandleAndTheOpenBit) {
    app->m_pMainWnd->DestroyWindow();
    // Cleared so that TearDown does not destroy the main window a second time.
    app->m_pMainWnd = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(g_hBoardView.load(), nullptr);
    EXPECT_FALSE(app->IsViewOpen(kViewBoard));
}

// The middle of a square in the view's client coordinates, by the geometry's own mapping.
POINT MiddleOf(CChessBdView* view, char rank, char file) {
    // Tries each point of a 640 by 480 area and averages those that map to the square. A square
    // covering columns 100 to 135 gives 117 (117.5 cut to a whole number). It relies on
    // PointToSquare alone, so it works for either side of the board.
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            char r = 0, f = 0;
            if (view->GetGeometry()->PointToSquare(POINT{x, y}, &r, &f) && r == rank && f == file) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    EXPECT_GT(n, 0) << "no square " << file << rank;
    // The geometry works in board coordinates, so the scroll offset is taken off to get the client
    // point a mouse message carries. If no point matched, the failure is recorded and the division
    // by zero avoided.
    return n ? POINT{int(sx / n) - view->GetSourceX(), int(sy / n) - view->GetSourceY()} : POINT{};
}

std::set<std::string> MarkedSquares(CChessBdView* view) {
    std::set<std::string> squares;
    // An entry counts when it has a sprite; its rank and file mean nothing otherwise.
    const SquareMarker* markers = view->GetGeometry()->GetMarkers();
    for (int i = 0; i < 64; ++i)
        if (markers[i].sprite)
            squares.insert(std::string{markers[i].file, markers[i].rank});
    return squares;
}

// What the wait cursor saw: how often it was shown, and the squares marked when it went.
int g_waitsShown = 0;
// Written as the wait cursor is taken down, so it holds what had been marked by that moment.
std::set<std::string> g_markedUnderWait;
// The hook lambdas capture nothing and reach the view through this pointer, which the test sets
// before installing them.
CChessBdView* g_waitView = nullptr;

TEST_F(BoardViewTest, MarkingRowsWorkUnderTheWaitCursor) {
    g_waitView = view;
    FlowHooks().beginWaitCursor = [] { ++g_waitsShown; };
    FlowHooks().endWaitCursor = [] { g_markedUnderWait = MarkedSquares(g_waitView); };
    // With Black at the bottom, up the screen means towards rank 1: Up from e4 marks e4, e3, e2
    // and e1. Seen from White the expected squares would be others.
    ASSERT_TRUE(view->GetGeometry()->IsFlipped()) << "the walks below are seen from Black";
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        std::set<std::string> marked;  // after the click, from an empty board
    };
    const Case cases[] = {
        {"Page Up marks the file", {VK_PRIOR}, {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
        {"Page Down marks the rank", {VK_NEXT}, {"a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4"}},
        {"Up walks to the top edge", {VK_UP}, {"e4", "e3", "e2", "e1"}},
        {"Ctrl with Page Up unmarks", {VK_CONTROL, VK_PRIOR}, {}},
    };
    const POINT e4 = MiddleOf(view, '4', 'e');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetGeometry()->RemoveAllMarkers();
        // The unmarking case starts with the whole e-file marked, so that an empty result means
        // the click removed something.
        if (c.keys.front() == VK_CONTROL)
            for (char rank = '1'; rank <= '8'; ++rank)
                view->GetGeometry()->AddMarker(rank, 'e');
        g_waitsShown = 0;
        // A square name that cannot occur. If the end hook does not run, the value stays and the
        // comparison fails, even in the case that expects no marks.
        g_markedUnderWait = {"none"};
        // The keys must be down before the click is sent, as the handler looks at them while it
        // deals with the button; they are released before the next case.
        for (UINT key : c.keys)
            win::SetKeyHeld(key, true);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, win::PointToLParam(e4.x, e4.y));
        view->SendMessage(WM_LBUTTONUP, 0, win::PointToLParam(e4.x, e4.y));
        win::ReleaseAllKeys();
        EXPECT_EQ(MarkedSquares(view), c.marked);
        EXPECT_EQ(g_waitsShown, 1) << "the wait cursor was not shown once";
        EXPECT_EQ(g_markedUnderWait, c.marked) << "the marking did not run under the wait cursor";
        // The same click on e4 without a key could start a drag, so a marking click must not leave
        // one under way.
        EXPECT_FALSE(view->IsDragging()) << "a marking click took up the piece";
    }
}

TEST_F(BoardViewTest, GameStartedMakesTheMainWindowTheForegroundWindow) {
    // Another window takes the activation first; otherwise the main window might be in front
    // already and the test would prove nothing.
    QWidget other;
    other.setWindowTitle("another program's window");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    ASSERT_NE(CWnd::GetForegroundWindow(), main);

    // The parameter matches the side the board already faces, so it is not turned and the
    // message's effect here is the change of foreground window.
    view->SendMessage(UM_GAME_STARTED, view->GetGeometry()->IsFlipped() ? 0 : 1, 0);
    // Window activation arrives through the event loop some time after the request, so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CWnd::GetForegroundWindow() == main; }))
        << "the main window did not come to the front";
    EXPECT_TRUE(main->IsWindowVisible());
}

// The clock view as the game views' broadcasts see it: a window that hides on UM_HIDE_VIEW.
class ClockStandIn : public CWnd {
  public:
    // Counts hide messages, which lets the test tell one broadcast from none or two.
    int hides = 0;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == 0x42f) {  // UM_HIDE_VIEW
            ++hides;
            ShowWindow(SW_HIDE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// What the result scene saw when it ran.
struct SceneSeen {
    // The defaults are the failing values: not run, frame visible, no hides. A scene that is
    // skipped cannot pass by accident.
    bool ran = false;
    std::string frameTitle;
    bool frameVisible = true;
    int clockHides = 0;
};
SceneSeen g_scene;
ClockStandIn* g_clock = nullptr;
// Lets the test choose what the scene hook does, since that lambda captures nothing.
bool g_reviewComesDuringTheScene = false;

TEST_F(BoardViewTest, ProfileGameEndHidesEveryGameViewAndTitlesTheBoardFrame) {
    ClockStandIn clock;
    ASSERT_TRUE(clock.Create(nullptr, "clock", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, main, 0));
    g_hClockView = clock.m_hWnd;
    g_clock = &clock;
    // Runs inside OnGameOver in place of the real scene and notes the windows as they are at that
    // moment. Setting m_reviewDeferred here acts as a review request arriving during the scene;
    // OnGameOver picks it up once the hook returns.
    PlayHooks().runResultScene = [](CChessBdView* v, int) {
        g_scene.ran = true;
        g_scene.frameTitle = v->GetParentFrame()->GetWindowText().str();
        g_scene.frameVisible = v->GetParentFrame()->IsWindowVisible();
        g_scene.clockHides = g_clock->hides;
        v->m_reviewDeferred = g_reviewComesDuringTheScene;
    };
    CString sceneTitle, reviewTitle;
    ASSERT_TRUE(sceneTitle.LoadString(kTextSceneTitle));
    ASSERT_TRUE(reviewTitle.LoadString(kTextPresentation));
    const std::string mainTitle = main->GetWindowText().str();
    struct Case {
        const char* name;
        bool reviewDeferred;
        std::string title;  // the board frame's, after the scene
        int gameOver;
    };
    // Both cases show the scene title while the scene runs. Afterwards the plain one keeps it with
    // the game marked over, while the deferred review replaces it with the presentation title and
    // leaves the game-over flag at 0.
    for (const Case& c : {Case{"scene only", false, sceneTitle.str(), 1},
                          Case{"review came during the scene", true, reviewTitle.str(), 0}}) {
        SCOPED_TRACE(c.name);
        g_scene = {};
        clock.hides = 0;
        g_reviewComesDuringTheScene = c.reviewDeferred;
        // The state that leads OnGameOver to the scene: a profile game in which the user has
        // moved. It is set anew for each case because the call changes some of it.
        app->m_profileGame = 1;
        app->m_userHasMoved = 1;
        app->m_humanVsComputer = 0;
        app->m_boardGameOver = 0;
        view->OnGameOver(0);
        ASSERT_TRUE(g_scene.ran);
        EXPECT_EQ(g_scene.frameTitle, sceneTitle.str()) << "the scene's title is the board's";
        EXPECT_FALSE(g_scene.frameVisible);
        EXPECT_EQ(g_scene.clockHides, 1) << "the clock view stayed up during the scene";
        EXPECT_EQ(view->GetParentFrame()->GetWindowText().str(), c.title);
        EXPECT_TRUE(view->GetParentFrame()->IsWindowVisible());
        EXPECT_EQ(app->m_boardGameOver, c.gameOver);
        // The titles belong to the board frame; the main window must keep its own.
        EXPECT_EQ(main->GetWindowText().str(), mainTitle) << "the main window's title changed";
    }
    g_hClockView = nullptr;
    g_clock = nullptr;
    app->m_profileGame = 0;
    app->m_userHasMoved = 0;
    app->m_boardGameOver = 0;
}

// The end of a network game halts the loop for the idle step, which closes the ended game's link.
// A lost link also asks for a two-player game, which may be served while the end's save question
// is up: that game plays on, its loop not halted.
TEST_F(BoardViewTest, ANetworkGameEndHaltsOnlyAGameStillOverTheNetwork) {
    // The locks and events live in the shared application object, so they are made once a process
    // even if the test is repeated. The events reset themselves and start unsignalled: one signal
    // releases one wait.
    static bool channelMade = false;
    if (!channelMade) {
        InitializeCriticalSection(&app->m_commandLock);
        InitializeCriticalSection(&app->m_sideToMoveLock);
        app->m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        channelMade = true;
    }
    // The game thread's part: each command answered at once.
    std::atomic<bool> stop{false};
    std::thread game([&] {
        // The wait ends after 20 ms without a command, so the loop looks at stop again and join()
        // returns soon. The code is read under the command lock because the GUI thread writes it,
        // and the answer is posted after the lock is released.
        while (!stop)
            if (WaitForSingleObject(app->m_fanMailEvent, 20) == WAIT_OBJECT_0 && !stop) {
                EnterCriticalSection(&app->m_commandLock);
                const int code = app->m_commandBlock[0];
                LeaveCriticalSection(&app->m_commandLock);
                PostNotification(code);
            }
    });
    CString save;
    ASSERT_TRUE(save.LoadString(kTextNetworkSave));
    // Static, so the responder lambda can use both flags without capturing them.
    static bool g_replaced;
    static bool g_replace;
    for (const bool twoPlayers : {false, true}) {
        SCOPED_TRACE(twoPlayers ? "a two-player game started meanwhile" : "still networked");
        // New players each round: a local White and a networked Black, which makes this a network
        // game when OnGameOver begins.
        app->m_pWhite = new LocalPlayer(0);
        app->m_pBlack = new NetworkPlayer(1);
        app->m_gameLoopStop = 0;
        app->m_networkSession = 0;
        g_replace = twoPlayers;
        g_replaced = false;
        const std::string question = save.str();
        // Recognises the save question by its whole text and answers No; other boxes get OK. In
        // the second round the question is also the moment at which Black is replaced.
        win::SetMessageBoxResponder([question](const std::string& text, UINT) {
            if (text != question)
                return IDOK;
            if (g_replace) {  // the request for a two-player game, served during the question
                // The networked player is deleted before the pointer is overwritten, so by the
                // time the question returns the game is no longer a network game.
                TheApp().DeletePlayer(TheApp().m_pBlack);
                TheApp().m_pBlack = new LocalPlayer(1);
                g_replaced = true;
            }
            return IDNO;
        });
        view->OnGameOver(kFlagResignation);
        win::SetMessageBoxResponder(nullptr);
        EXPECT_EQ(g_replaced, twoPlayers);
        // Whether to halt depends on the players after the question, not before. Still networked:
        // stop and session are both 1. Replaced meanwhile: both stay 0 and the new game runs on.
        EXPECT_EQ(app->m_gameLoopStop, twoPlayers ? 0 : 1);
        EXPECT_EQ(app->m_networkSession, twoPlayers ? 0 : 1);
        app->DeletePlayer(app->m_pWhite);
        app->DeletePlayer(app->m_pBlack);
    }
    // The thread uses stop and the application by reference, so it is joined before this
    // function's locals go away.
    stop = true;
    game.join();
    app->m_gameLoopStop = 0;
    app->m_networkSession = 0;
}

TEST_F(BoardViewTest, CheckNoticeOpensCentredOnTheBoardFrameWithItsTextWhole) {
    // The notice is an option; it is switched on for this test and off again at the end.
    app->m_settings[core::kSetCheckNotice] = 1;
    view->AfterMove(kFlagCheck, FALSE);
    ASSERT_NE(g_pCheckNotice, nullptr) << "no check notice";
    CCheckNoticeDlg* notice = g_pCheckNotice;
    QApplication::processEvents();

    RECT board, box;
    view->GetParentFrame()->GetWindowRect(&board);
    notice->GetWindowRect(&box);
    // The middles may differ by up to a pixel, because windows sit on whole pixels: a frame from
    // 10 to 311 has its middle at 160.5, a box from 110 to 210 at 160.
    EXPECT_NEAR((box.left + box.right) / 2.0, (board.left + board.right) / 2.0, 1.0);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, (board.top + board.bottom) / 2.0, 1.0);

    CWnd* text = notice->GetDlgItem(IDC_CHECK_NOTICE_TEXT);
    ASSERT_NE(text, nullptr);
    auto* label = qobject_cast<QLabel*>(text->GetWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().isEmpty());
    // sizeHint is the room the label needs for its text; if that exceeds the label's real size,
    // part of the text is not shown.
    EXPECT_LE(label->sizeHint().width(), label->width()) << "the text is cut";
    EXPECT_LE(label->sizeHint().height(), label->height()) << "the text is cut";
    RECT client, textRect, okRect;
    notice->GetClientRect(&client);
    notice->GetDlgItem(IDOK)->GetWindowRect(&okRect);
    text->GetWindowRect(&textRect);
    EXPECT_GE(textRect.left, box.left) << "the text runs out of the notice";
    EXPECT_LE(textRect.right, box.right) << "the text runs out of the notice";
    EXPECT_GE(okRect.top, textRect.bottom) << "OK covers the text";
    // The button's rectangle is in screen coordinates while the client rectangle starts at 0, so
    // the notice's top is subtracted before the two are compared.
    EXPECT_LE(okRect.bottom - box.top, client.bottom) << "OK lies outside the notice";

    // A second check while the notice is up must keep the same dialog, hence the comparison with
    // the pointer saved above.
    view->AfterMove(kFlagCheck, FALSE);
    EXPECT_EQ(g_pCheckNotice, notice) << "a second notice opened over the first";
    CChessBdView::CloseCheckNotice();
    QApplication::processEvents();
    EXPECT_EQ(g_pCheckNotice, nullptr);
    app->m_settings[core::kSetCheckNotice] = 0;
}

// The board properties sheet over a running presentation: while it is up the player is paused
// and its speech silent; Cancel gives back exactly what was there before: a playing speech
// goes on and the player runs to its end, a presentation the user had paused stays paused.
TEST_F(BoardViewTest, PropertiesPauseARunningPresentationAndGiveBackItsState) {
    // The real sound channels and a box recorder for this test only, whatever way it ends.
    struct Restore {
        // The destructor also runs when an ASSERT leaves the test early. It stops the presentation
        // before deleting the sound it plays through, then gives up the sound maker so later tests
        // run without one.
        CChessBdView* view;
        ~Restore() {
            view->StopPresentation();
            g_presentationRunning = 0;
            g_userPaused = 0;
            win::SetMessageBoxResponder(nullptr);
            TheApp().DeleteSound();
            CChessApp::SetSoundMaker(nullptr);
        }
    } restore{view};
    // The maker must be in place and speech switched on before StartSound, which builds the
    // channels from them.
    CChessApp::SetSoundMaker(MakeSoundSystem);
    app->m_settings[core::kSetSpeech] = 1;
    app->ResetSoundState();
    ASSERT_TRUE(app->StartSound(nullptr));
    std::vector<std::string> boxes;
    // Records each box's text and answers OK, so the box at the end of the presentation does not
    // block the test and can be counted.
    win::SetMessageBoxResponder([&](const std::string& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    fs::copy_file(Stage() + "/kestrix/vars.txt", install->Path("vars.txt"));
    // The queen's longest line (about six seconds), then e1 is emptied.
    const std::string script = pcode::Writer()
                                   .Code(pcode::kStep)
                                   .Code(pcode::kSpeak)
                                   .Word(5893)
                                   .Code('N')
                                   .Chars("e1", 2)
                                   .Code(pcode::kEnd)
                                   .Bytes();
    const std::string path = install->Path("speech.pre");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. Binary mode keeps the script's bytes unchanged.
    std::ofstream(path, std::ios::binary) << script;

    // speaking starts as true, the failing value, so a sheet that was not looked at cannot count
    // as silent.
    struct Seen {
        bool sheet = false, paused = false, speaking = true;
    };
    // Runs the properties command; while its sheet is up, notes what the player does, then
    // cancels it.
    auto properties = [&] {
        Seen seen;
        QTimer poll;
        // The command below does not return while the modal sheet is up, but the sheet's own event
        // loop keeps this timer firing. The first tick that finds the sheet notes the state and
        // posts Cancel; later ticks return at once, so the notes are not overwritten. Posting lets
        // the callback finish before the sheet closes.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* sheet = QApplication::activeModalWidget();
            CWnd* owner = sheet ? CWnd::FromWidget(sheet) : nullptr;
            if (!owner || seen.sheet)
                return;
            seen.sheet = true;
            // Both the view's flag and the global one must be set for the player to count as
            // paused.
            seen.paused = view->m_paused && g_userPaused;
            seen.speaking = app->IsChannelPlaying(5);
            ::PostMessage(owner->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
        });
        poll.start(10);
        view->SendMessage(WM_COMMAND, ID_BOARD_PROPERTIES, 0);
        return seen;
    };
    // An ASSERT here leaves just the lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well. It returns once the speech channel is playing, so the sheet opens in
    // the middle of the line.
    auto startSpeaking = [&] {
        ASSERT_TRUE(view->LoadPresentation(path.c_str()));
        view->OnReplayPlay();
        ASSERT_TRUE(WaitUntil([&] { return app->IsChannelPlaying(5); }, 20)) << "no speech";
        ASSERT_TRUE(g_presentationRunning);
    };

    // Playing: paused and silent under the sheet; afterwards the speech goes on and the
    // presentation runs to its end.
    ASSERT_NO_FATAL_FAILURE(startSpeaking());
    Seen seen = properties();
    ASSERT_TRUE(seen.sheet) << "the properties sheet did not open";
    EXPECT_TRUE(seen.paused) << "the presentation ran on under the sheet";
    EXPECT_FALSE(seen.speaking) << "the speech went on under the sheet";
    // Checked as soon as the command returns: the speech must be back by the time the sheet has
    // closed, without a press of Play.
    EXPECT_TRUE(app->IsChannelPlaying(5)) << "the speech did not come back";
    EXPECT_FALSE(view->m_paused);
    EXPECT_EQ(g_userPaused, 0);
    // The rest of the speech has to play out in real time, so the limit is generous; the wait ends
    // as soon as the playing flag drops.
    EXPECT_TRUE(WaitUntil([&] { return !view->m_presentationPlaying; }, 60))
        << "the presentation did not play on to its end";
    EXPECT_EQ(view->m_presentationsDone, 1);
    EXPECT_EQ(boxes.size(), 1u) << "the end is told once";

    // Paused by the user: it stays paused and silent until Play, which brings the speech back.
    ASSERT_NO_FATAL_FAILURE(startSpeaking());
    // The user's pause comes before the sheet, so the sheet finds the player already paused and
    // Cancel must leave it that way.
    view->OnReplayPause();
    seen = properties();
    ASSERT_TRUE(seen.sheet);
    EXPECT_TRUE(seen.paused);
    EXPECT_TRUE(view->m_paused) << "the user's pause was lost";
    EXPECT_FALSE(app->IsChannelPlaying(5)) << "the speech came back while paused";
    // Play lifts the user's pause and brings back the speech that the sheet left silent.
    view->OnReplayPlay();
    EXPECT_TRUE(app->IsChannelPlaying(5));
    EXPECT_FALSE(view->m_paused);
}

}  // namespace
