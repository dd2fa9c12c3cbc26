// The board view as the program makes it: the board template opens it in its board frame over
// the staged data; it shows the start position with its 32 sprites, fits its frame to the board,
// flips, re-shows positions with the sprites it has, and answers its messages.
#include "board/board_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "board/board_geometry.h"
#include "board/chess_piece.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/view_handles.h"
#include "frames/child_frames.h"
#include "frames/view_broadcast.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "media/media_host.h"
#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/resource.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/system_palette.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace {

namespace fs = std::filesystem;

std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "";
}

class BoardViewTest : public ::testing::Test {
  protected:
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
        ASSERT_NE(library, nullptr) << "the staged resource library";
        ASSERT_TRUE(fs::exists(Stage() + "/kestrix/quick2d.cfg")) << "run kestrix-data first";
        install = std::make_unique<testing_support::TempTree>();
        fs::copy_file(Stage() + "/kestrix/quick2d.cfg", install->Path("quick2d.cfg"));
        fs::copy_file(Stage() + "/kestrix/quick2d.cfg", install->Path("quick3d.cfg"));
        app->m_paths.installFolder = install->Root() + "/";
        app->m_paths.disc1Folder = Stage() + "/disc1/";
        app->m_paths.disc2Folder = Stage() + "/disc2/";
        app->m_paths.dataFolder = Stage() + "/disc1/";
        media::SetInstallFolder(app->m_paths.installFolder);
        media::SetDataFolder(app->m_paths.dataFolder);
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        app->m_settings.windows[core::kRecordBoard] = core::WindowRecord{10, 20, 300, 300, 1};
        app->ResetSharedBoard();
        app->m_trees.SetInstallFolder(app->m_paths.installFolder);
        app->m_trees.Activate();
        app->m_trees.CreateWorkingTree("unnamed.tre");

        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        docTemplate =
            new CMultiDocTemplate(IDR_BOARD, RUNTIME_CLASS(CChessDoc), RUNTIME_CLASS(CBoardFrame),
                                  RUNTIME_CLASS(CChessBdView));
        app->AddDocTemplate(docTemplate);
        CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->Views().size(), 1u);
        view = dynamic_cast<CChessBdView*>(doc->Views().front());
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
    }

    void TearDown() override {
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
            CChessPiece* p = view->GetPieceSlot(i);
            if (!p || !p->IsOnBoard())
                continue;
            std::string square{p->GetFile(), p->GetRank()};
            EXPECT_FALSE(shown.count(square)) << "two sprites on " << square;
            shown[square] = {p->GetColour(), p->GetKind()};
            int x = 0, y = 0;
            view->GetGeometry()->SquareToPoint(p->GetRank(), p->GetFile(), &x, &y, p);
            EXPECT_EQ(p->GetX(), x) << square;
            EXPECT_EQ(p->GetY(), y) << square;
        }
        return shown;
    }

    static std::map<std::string, std::pair<int, int>> Expected(const Board& board) {
        std::map<std::string, std::pair<int, int>> m;
        for (int i = 0; i < 64; ++i)
            if (board[i] != kEmpty)
                m[std::string{FileCharOf(i), RankCharOf(i)}] = {IsBlackPiece(board[i]),
                                                                IndexFromPiece(board[i])};
        return m;
    }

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
    EXPECT_EQ(Slots().count(nullptr), 0u);

    CDIB* board = view->GetGeometry()->GetBoardDib();
    ASSERT_NE(board, nullptr);
    auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MinTrackSize(), (SIZE{100, 100}));
    const SIZE max = frame->MaxTrackSize();
    EXPECT_GE(max.cx, board->Width());
    EXPECT_GE(max.cy, board->Height());
    RECT r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, max.cx);
    EXPECT_EQ(r.bottom - r.top, max.cy);
    // The title has both sides in it.
    EXPECT_FALSE(frame->GetWindowText().IsEmpty());

    fs::path out =
        fs::path(std::getenv("KESTRIX_BUILD") ? std::getenv("KESTRIX_BUILD") : ".") / "e2e-output";
    fs::create_directories(out);
    CDIB* buffer = view->GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    QImage image(buffer->Width(), buffer->Height(), QImage::Format_RGB32);
    for (int y = 0; y < buffer->Height(); ++y)
        for (int x = 0; x < buffer->Width(); ++x) {
            const RGBQUAD c = buffer->GetColorTable()[*buffer->GetPixelAddress(x, y)];
            image.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    EXPECT_TRUE(image.save(QString::fromStdString((out / "board_start.png").string())));
}

TEST_F(BoardViewTest, FlipPutsA1AtTheTopRightAndBack) {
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
    view->SendMessage(UM_FLIP_BOARD, 0, 0);
    EXPECT_TRUE(view->GetGeometry()->IsFlipped());
    a1 = cornerOf('1', 'a');
    h8 = cornerOf('8', 'h');
    EXPECT_GT(a1.first, h8.first) << "a1 at the right";
    EXPECT_LT(a1.second, h8.second) << "a1 at the top";
    EXPECT_EQ(Shown(), Expected(StartingBoard()));
}

TEST_F(BoardViewTest, SyncPiecesReusesTheSpritesItHas) {
    std::map<CChessPiece*, std::pair<int, int>> before;
    for (CChessPiece* p : Slots())
        before[p] = {p->GetX(), p->GetY()};
    view->SyncPieces(StartingBoard());
    for (CChessPiece* p : Slots())
        EXPECT_EQ((std::pair<int, int>{p->GetX(), p->GetY()}), before[p]) << "a sprite moved";

    // 1. e4 d5 2. exd5: one piece fewer, moved pawns; the same 32 sprites show it.
    Board b = StartingBoard();
    auto idx = [](const char* sq) { return SquareIndex(sq[0], sq[1]); };
    b[idx("e2")] = kEmpty;
    b[idx("d7")] = kEmpty;
    b[idx("d5")] = kWhitePawn;
    const std::set<CChessPiece*> sprites = Slots();
    view->SyncPieces(b);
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
    app->m_userHasMoved = 0;
    MoveHeldBackFlag() = 0;
    g_browseQuestion = 0;
    view->SendMessage(UM_SHOW_POSITION, 0, 0);
    EXPECT_FALSE(view->m_browse);
    EXPECT_EQ(Shown(), Expected(StartingBoard()));
}

TEST_F(BoardViewTest, GameStartedTurnsTheBoardOnlyWhenItFacesTheWrongSide) {
    struct Case {
        bool flippedBefore;
        WPARAM whiteAtBottom;
        bool flippedAfter;
    };
    for (const Case c :
         {Case{true, 1, false}, Case{false, 1, false}, Case{false, 0, true}, Case{true, 0, true}}) {
        if (view->GetGeometry()->IsFlipped() != c.flippedBefore)
            view->OnFlipBoard();
        view->SendMessage(UM_GAME_STARTED, c.whiteAtBottom, 0);
        EXPECT_EQ(bool(view->GetGeometry()->IsFlipped()), c.flippedAfter)
            << "from " << c.flippedBefore << " with White at the bottom " << c.whiteAtBottom;
    }
}

TEST_F(BoardViewTest, ClosingClearsTheHandleAndTheOpenBit) {
    app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(g_hBoardView.load(), nullptr);
    EXPECT_FALSE(app->IsViewOpen(kViewBoard));
}

}  // namespace
