// The captures view and the variation tree as the program opens them: the main frame shows them
// through the application's templates over the staged resource library. The captured pieces at
// their pixels (from a picture of distinct cells and from the real bitmap), the stacks' messages
// and the display style; the tree of a small game with a side line, its labels, icons and
// notifications; big trees and long comments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "common/temp_tree.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "frames/captures_view.h"
#include "frames/child_frames.h"
#include "frames/main_frame.h"
#include "frames/var_list_view.h"
#include "frames/view_broadcast.h"
#include "platform/afx/cstring.h"
#include "platform/afx/document.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/afx/system_metrics.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"
#include "support/gui_start.h"

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;
using frames_test::Text;

// Keeps the positions the board view is asked to show.
class BoardStandIn : public CWnd {
  public:
    std::vector<LPARAM> shown;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_SHOW_POSITION)
            shown.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs the real application object once for the whole suite, while each test gets its own install
// folder, working tree, empty capture log and main frame. Whatever a test changes on the
// application has to be put back in SetUp or TearDown, because the next test sees the same object.
class CaptureTreeViews : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("capture_tree_views_gui_test", qapp, app, library);
        app->RegisterViewTemplates();
    }

    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        install = std::make_unique<testing_support::TempTree>();
        app->m_paths.installFolder = install->Root() + "/";
        app->m_paths.disc1Folder = app->m_paths.dataFolder = Stage() + "/disc1/";
        app->m_paths.disc2Folder = Stage() + "/disc2/";
        app->m_trees.SetInstallFolder(app->m_paths.installFolder);
        app->ResetSharedBoard();  // new trees start from the starting position
        app->m_trees.SetPoolSize(8u << 20);
        app->m_trees.Activate();
        ASSERT_TRUE(app->m_trees.CreateWorkingTree("unnamed.tre"));
        // Answers every message box with OK, so that no test waits for a user, and keeps the texts
        // so that a test can assert that none appeared.
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        // Closing a view writes its window record, so a place saved by an earlier test would
        // otherwise decide where this test's views open.
        for (auto& r : app->m_settings.windows)
            r = core::WindowRecord{};
        // The stacks are derived from the log, so the log is emptied first. Style 1 shows every
        // captured piece, style 0 only the difference between the sides.
        ResetCaptureLog();
        RebuildCaptureStacks();
        SetCapturesDisplayStyle(1);

        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 900, 700);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(board.Create(nullptr, "board", 0, RECT{0, 0, 10, 10}, nullptr, 0));
        g_hBoardView = board.m_hWnd;
        // Cleared last, so that boxes raised while the frame was being set up do not count against
        // the test.
        boxes.clear();
    }

    void TearDown() override {
        // The shared handle is cleared before its window goes, so nothing can be sent to a
        // destroyed board during the rest of the teardown.
        g_hBoardView = nullptr;
        board.DestroyWindow();
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        // Events left over from closing the frame run while the responder is still set, so a box
        // they raise is answered.
        QApplication::processEvents();
        // The responder captures this fixture and must be gone before the fixture is destroyed.
        win::SetMessageBoxResponder(nullptr);
        // Only a test that needs players creates them; for the others these are null and delete
        // does nothing. The pointers are reset because the application outlives the test.
        delete app->m_pWhite;
        delete app->m_pBlack;
        app->m_pWhite = app->m_pBlack = nullptr;
        app->m_trees.CloseTree();
    }

    // The first document comes with the captures view (template 304); the main frame then shows
    // the other view in the same document, as its View commands do.
    template <class View>
    View* Show(CMultiDocTemplate* docTemplate, const CRuntimeClass* viewClass) {
        // Only the first call in a test opens a document; a later one finds an active child window
        // and reuses its document.
        if (!frame->MDIGetActive()) {
            CDocument* doc = app->m_pCapturesTemplate->OpenDocumentFile(nullptr);
            EXPECT_NE(doc, nullptr);
        }
        frame->ShowViewOfClass(docTemplate, viewClass);
        QApplication::processEvents();
        CDocument* doc = frame->MDIGetActive()->GetActiveDocument();
        // One document can hold views of both classes, so the wanted one is picked by its dynamic
        // type. Null means that the view was not made, which the callers assert against.
        for (CView* v : doc->Views())
            if (auto* view = dynamic_cast<View*>(v))
                return view;
        return nullptr;
    }
    CCapturesView* ShowCaptures() {
        return Show<CCapturesView>(app->m_pCapturesTemplate, RUNTIME_CLASS(CCapturesView));
    }
    CVarListView* ShowTree() {
        return Show<CVarListView>(app->m_pVarListTemplate, RUNTIME_CLASS(CVarListView));
    }

    // Adds a move below `parent`, whose position it is made from. The order of calls matters: the
    // first move linked to a parent becomes its continuation, later ones its alternatives. With
    // `onLine` the node is also appended to the current line, so the parent should then be that
    // line's last node.
    MoveRecord* Play(MoveRecord* parent, const char* move, bool onLine) {
        MoveRecord* node = AllocMoveRecord();
        EXPECT_TRUE(node->InitFromMove(move, *parent, kCodeNone)) << move;
        node->LinkToParent(*parent);
        if (onLine) {
            EXPECT_TRUE(app->m_trees.PushLineNode(node));
        }
        return node;
    }
    // Copies the text, with its terminating zero, into a block from TreeAlloc, because the node is
    // handed a pointer and `text` may be a temporary.
    void SetComment(MoveRecord* node, const std::string& text) {
        auto* block = static_cast<char*>(TreeAlloc(text.size() + 1));
        std::memcpy(block, text.c_str(), text.size() + 1);
        node->SetComment(block);
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    std::unique_ptr<testing_support::TempTree> install;
    CMainFrame* frame = nullptr;
    BoardStandIn board;
    std::vector<std::string> boxes;
};

// ---- The captures view -----------------------------------------------------------------------

// A picture whose 34 x 34 cells each have their own colour: a drawn piece tells by its colour
// which cell it came from.
QRgb CellColour(int column, int row) {
    // Red tells the column and green the row: column 3 of row 0 is (160, 100, 7), and the cell
    // below it is (160, 200, 7).
    return qRgb(40 + 40 * column, row ? 200 : 100, 7);
}

// The canvas is ten by six cells, larger than the 272 x 170 the painting may cover, so that
// drawing outside can be noticed. At samples the middle of the cell whose top left corner is
// given, and the mask drops the alpha byte, which the expected colours leave out too.
struct Painted {
    QImage image{340, 204, QImage::Format_RGB32};
    QRgb At(int x, int y) const { return image.pixel(x + 17, y + 17) & 0xFFFFFF; }
};

// Paints the current stacks from a made-up picture of five by two cells, standing in for the real
// bitmap, and returns the result. The stacks must be rebuilt before the call.
Painted PaintWith(int style) {
    QImage cells(170, 68, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column)
            for (int y = 0; y < 34; ++y)
                for (int x = 0; x < 34; ++x)
                    cells.setPixel(column * 34 + x, row * 34 + y, CellColour(column, row));
    CBitmap source;
    EXPECT_TRUE(source.CreateFromImage(cells));
    CDC pictures;
    pictures.CreateCompatibleDC(nullptr);
    pictures.SelectObject(&source);

    Painted out;
    // A colour that is neither white nor that of any cell, so pixels the painting left alone can
    // be told from those it filled.
    out.image.fill(qRgb(1, 2, 3));
    CDC dc;
    EXPECT_TRUE(dc.Attach(&out.image));
    PaintCapturedPieces(&dc, &pictures, style);
    return out;
}

// Replaces the log with the given piece codes in order, then derives the stacks from it; without
// the rebuild they would still describe the previous log.
void LogCaptures(std::initializer_list<int> codes) {
    ResetCaptureLog();
    for (int c : codes)
        PushCapture(c);
    RebuildCaptureStacks();
}

// White's lost pieces are expected at y 0 with the pawns at 34, Black's at 102 and 136. Along x, a
// queen or king starts at 0, bishops at 34, rooks at 102 and knights at 170; further pieces of a
// kind follow 34 pixels apart.
TEST_F(CaptureTreeViews, CapturedPiecesLandInTheirKindsRunsFromTheirCells) {
    constexpr QRgb kUntouched = 0x010203;
    const QRgb queen = CellColour(0, 0) & 0xFFFFFF, bishop = CellColour(1, 0) & 0xFFFFFF,
               rook = CellColour(2, 0) & 0xFFFFFF, knight = CellColour(3, 0) & 0xFFFFFF,
               pawn = CellColour(4, 0) & 0xFFFFFF;
    // Turns a colour of row 0 into that of the same column in row 1 by setting green to 200: the
    // knight's 0xA06407 becomes 0xA0C807.
    auto white = [](QRgb black) { return (black & 0xFF00FF) | (200 << 8); };
    struct Spot {
        int x, y;
        QRgb colour;
    };
    struct Case {
        const char* name;
        std::vector<int> codes;
        int style;
        std::vector<Spot> spots;
    };
    // With style 0 equal kinds cancel: one knight lost on each side leaves just White's pawn in
    // the second case. In the last case a White king cancels a Black queen, as both count as the
    // same kind, and two White rooks against one Black leave a single rook at 102, with nothing at
    // 136.
    const Case cases[] = {
        {"White lost a knight and a pawn, Black a knight: every piece",
         {kWhiteKnight, kBlackKnight, kWhitePawn},
         1,
         {{170, 0, white(knight)},
          {0, 34, white(pawn)},
          {170, 102, knight},
          {0, 136, kUntouched},
          {0, 0, kUntouched}}},
        {"the same, only the difference: White's pawn",
         {kWhiteKnight, kBlackKnight, kWhitePawn},
         0,
         {{0, 34, white(pawn)}, {170, 0, kUntouched}, {170, 102, kUntouched}}},
        {"runs: two bishops, a rook, three pawns, two queens and a king at 0",
         {kBlackBishop, kBlackRook, kBlackBishop, kBlackPawn, kBlackPawn, kBlackPawn, kBlackQueen,
          kBlackQueen, kBlackKing},
         1,
         {{34, 102, bishop},
          {68, 102, bishop},
          {102, 102, rook},
          {136, 102, kUntouched},
          {0, 136, pawn},
          {68, 136, pawn},
          {102, 136, kUntouched},
          {0, 102, queen}}},
        {"difference by kind index: a king and a queen cancel",
         {kWhiteKing, kBlackQueen, kWhiteRook, kWhiteRook, kBlackRook},
         0,
         {{0, 0, kUntouched}, {0, 102, kUntouched}, {102, 0, white(rook)}, {136, 0, kUntouched}}},
    };
    for (const Case& c : cases) {
        ResetCaptureLog();
        for (int code : c.codes)
            PushCapture(code);
        RebuildCaptureStacks();
        Painted p = PaintWith(c.style);
        for (const Spot& s : c.spots)
            EXPECT_EQ(p.At(s.x, s.y), s.colour) << c.name << " at " << s.x << "," << s.y;
    }

    LogCaptures({});
    // An empty log fills the area with white, unlike the cases above, where the spots without a
    // piece kept the canvas colour. Pixel (271, 169) is the last one inside and (272, 170) lies
    // just beyond it.
    Painted empty = PaintWith(1);
    EXPECT_EQ(empty.image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "nothing lost: white";
    EXPECT_EQ(empty.image.pixel(271, 169) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(empty.image.pixel(272, 170) & 0xFFFFFF, kUntouched) << "only 272 x 170";
}

TEST_F(CaptureTreeViews, CapturesViewFollowsItsMessagesAndPaintsTheBitmap) {
    CCapturesView* view = ShowCaptures();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(g_hCapturesView.load(), view->m_hWnd);
    EXPECT_TRUE(app->IsViewOpen(kViewCaptures));
    EXPECT_EQ(std::string(LPCSTR(view->GetWindowText())), Text(kTextCapturesTitle));
    auto* childFrame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    ASSERT_NE(childFrame, nullptr);
    // The frame's track sizes bound what a user or a saved record can make of it; the next test's
    // record of 200 x 200 just fits the height.
    EXPECT_EQ(childFrame->MinTrackSize().cx, 10);
    EXPECT_EQ(childFrame->MaxTrackSize().cx, 300);
    EXPECT_EQ(childFrame->MaxTrackSize().cy, 200);

    // The board view logs a capture and then tells the view.
    PushCapture(kWhiteKnight);
    SendToView(g_hCapturesView, UM_CAPTURES_ADD, kWhiteKnight);
    PushCapture(kBlackPawn);
    SendToView(g_hCapturesView, UM_CAPTURES_ADD, kBlackPawn);
    // Stack 0 holds the White pieces lost, stack 1 the Black ones.
    EXPECT_EQ(CapturedStack(0).count, 1);
    EXPECT_EQ(CapturedStack(1).count, 1);

    QImage shown = view->GetWidget()->grab().toImage();
    QImage pictures(
        QString::fromStdString(win::ResourcePath("bitmaps", IDB_CAPTURED_PIECES, ".png")));
    ASSERT_EQ(pictures.size(), QSize(170, 68));
    // The reads below go up to x 170 + 33 = 203 and y 136 + 33 = 169, so a smaller picture has to
    // stop the test here.
    ASSERT_GE(shown.width(), 204);
    ASSERT_GE(shown.height(), 170);
    // Every third pixel is compared, 144 for each piece. The White knight comes from column 3 of
    // the lower row, at (102, 34), and the Black pawn from column 4 of the upper row, at (136, 0).
    for (int y = 0; y < 34; y += 3)
        for (int x = 0; x < 34; x += 3) {
            ASSERT_EQ(shown.pixel(170 + x, y), pictures.pixel(102 + x, 34 + y))
                << "White's knight from its cell, at " << x << "," << y;
            ASSERT_EQ(shown.pixel(x, 136 + y), pictures.pixel(136 + x, y))
                << "Black's pawn from its cell, at " << x << "," << y;
        }

    // Take-back: the view reads the log's last entry before the board view pops it.
    SendToView(g_hCapturesView, UM_CAPTURES_TAKE_BACK, 0);
    PopCapture();
    EXPECT_EQ(CapturedStack(1).count, 0) << "Black's pawn was the last one taken";
    EXPECT_EQ(CapturedStack(0).count, 1);

    view->SendMessage(WM_COMMAND, ID_CAPTURES_SHOW_DIFFERENCE, 0);
    EXPECT_EQ(CapturesDisplayStyle(), 0);
    CCmdUI check(ID_CAPTURES_SHOW_ALL);
    // Asks for the command's state while style 0 is active, so "show all" must come back
    // unchecked; the command sent afterwards restores style 1.
    view->OnCmdMsg(ID_CAPTURES_SHOW_ALL, CN_UPDATE_COMMAND_UI, &check);
    EXPECT_EQ(check.m_check, 0);
    view->SendMessage(WM_COMMAND, ID_CAPTURES_SHOW_ALL, 0);
    EXPECT_EQ(CapturesDisplayStyle(), 1);

    // A recount after showing another position: the stacks follow the log.
    RecountCapturesFromBoard(StartingBoard(), 1);
    // Nothing is missing from the starting board, so the White knight still counted after the
    // take-back must disappear.
    SendToView(g_hCapturesView, UM_CAPTURES_RECOUNT);
    EXPECT_EQ(CapturedStack(0).count, 0);

    // Hiding keeps the window and its handle, which is why the show message below can still be
    // sent to it. Whether the view counts as open follows its visibility.
    SendToView(g_hCapturesView, UM_HIDE_VIEW);
    EXPECT_FALSE(childFrame->IsWindowVisible());
    EXPECT_FALSE(app->IsViewOpen(kViewCaptures));
    SendToView(g_hCapturesView, UM_SHOW_VIEW);
    EXPECT_TRUE(childFrame->IsWindowVisible());
    EXPECT_TRUE(app->IsViewOpen(kViewCaptures));

    // Moved to a place of its own before closing, so that the record checked below can only come
    // from this window's last position.
    childFrame->MoveWindow(15, 25, 250, 200);
    childFrame->DestroyWindow();
    QApplication::processEvents();
    // Closing must clear the shared handle, or later messages would go to a window that no longer
    // exists.
    EXPECT_EQ(g_hCapturesView.load(), nullptr);
    EXPECT_FALSE(app->IsViewOpen(kViewCaptures));
    const core::WindowRecord& r = app->m_settings.windows[core::kRecordCaptures];
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 25);
}

TEST_F(CaptureTreeViews, CapturesViewTakesItsRecordAndSurvivesSurplusCaptures) {
    // The record holds edges, not sizes: 30 to 230 and 40 to 240 make a frame of 200 x 200.
    app->m_settings.windows[core::kRecordCaptures] = core::WindowRecord{30, 40, 230, 240, 1};
    CCapturesView* view = ShowCaptures();
    ASSERT_NE(view, nullptr);
    core::WindowRecord placed;
    ASSERT_TRUE(core::GetWindowRecord(view->GetParentFrame(), &placed));
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.right, 230);
    EXPECT_EQ(placed.bottom, 240) << "the record's height is within the track sizes";

    // A set-up position with nine White queens: more White pieces are taken than a stack
    // holds. Each capture still reaches the view; the stack stops at 17 and still paints.
    Board b = StartingBoard();
    // Eight queens on the third rank and the one on its own square make nine.
    for (char file = 'a'; file <= 'h'; ++file)
        b[SquareIndex(file, '3')] = kWhiteQueen;
    RecountCapturesFromBoard(b, 1);
    SendToView(g_hCapturesView, UM_CAPTURES_RECOUNT);
    // Nine queens and thirteen pawns are logged, five more than the stack of 17 can hold. The
    // surplus must be dropped without disturbing Black's stack or the painting.
    for (int i = 0; i < 22; ++i) {
        const int code = i < 9 ? kWhiteQueen : kWhitePawn;
        PushCapture(code);
        SendToView(g_hCapturesView, UM_CAPTURES_ADD, code);
    }
    EXPECT_EQ(CapturedStack(0).count, kCaptureStackSize);
    EXPECT_EQ(CapturedStack(1).count, 0);
    QImage shown = view->GetWidget()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
}

TEST_F(CaptureTreeViews, CapturesViewWithADegenerateRecordStaysWhereItsFrameWasMade) {
    // Left and right are both 50, so the record describes a frame 250 high with no width. The view
    // has to disregard it.
    app->m_settings.windows[core::kRecordCaptures] = core::WindowRecord{50, 50, 50, 300, 1};
    CCapturesView* view = ShowCaptures();
    ASSERT_NE(view, nullptr);
    CRect placed;
    view->GetParentFrame()->GetWindowRect(&placed);
    EXPECT_GT(placed.Width(), 0) << "an empty record gives the frame no size of zero";
}

// ---- The variation tree ----------------------------------------------------------------------

struct Item {
    // A copy of one tree item with its label, icon index and children, so that a whole tree can be
    // compared after the control has changed.
    std::string text;
    int image;
    std::vector<Item> children;
};

// Copies an item and everything below it. Siblings are walked in a loop and only a deeper level
// recurses, so the depth of calls equals the depth of the tree.
Item ReadTree(CTreeCtrl& tree, HTREEITEM item) {
    Item out;
    out.text = std::string(LPCSTR(tree.GetItemText(item)));
    int selected = 0;
    // The control reports the icon for the selected state as well; the tests do not look at it.
    tree.GetItemImage(item, out.image, selected);
    for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
        out.children.push_back(ReadTree(tree, c));
    return out;
}

TEST_F(CaptureTreeViews, TreeShowsTheMainLineNestedAndTheSideLineBesideIt) {
    // 1.e4 e5 2.Nf3 on the line, with the alternative 1...c5 and comments.
    MoveRecord* root = GetCurrentNode();
    // The current line becomes root, e4, e5, Nf3. c5 is linked to e4 after e5 but not pushed,
    // which makes it an alternative off the line.
    MoveRecord* e4 = Play(root, "e2e4", true);
    MoveRecord* e5 = Play(e4, "e7e5", true);
    MoveRecord* c5 = Play(e4, "c7c5", false);
    MoveRecord* nf3 = Play(e5, "g1f3", true);
    SetComment(e5, "good");
    SetComment(c5, "");
    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(g_hVarListView.load(), view->m_hWnd);
    EXPECT_TRUE(app->IsViewOpen(kViewVarList));
    EXPECT_EQ(std::string(LPCSTR(view->GetWindowText())), "Variation List View");

    CVarTreeCtrl& tree = view->Tree();
    // The root and four moves.
    ASSERT_EQ(tree.GetCount(), 5u);
    Item top = ReadTree(tree, tree.GetRootItem());
    const int whiteOn = tree.ImageOfSlot(CVarTreeCtrl::kSlotWhiteOnLine);
    const int blackOn = tree.ImageOfSlot(CVarTreeCtrl::kSlotBlackOnLine);
    const int blackOff = tree.ImageOfSlot(CVarTreeCtrl::kSlotBlackOffLine);
    EXPECT_EQ(top.text, Text(kTextTreeRoot));
    EXPECT_EQ(top.image, tree.ImageOfSlot(CVarTreeCtrl::kSlotRoot));
    ASSERT_EQ(top.children.size(), 1u);
    const Item& first = top.children[0];
    EXPECT_EQ(first.text, "e4");
    EXPECT_EQ(first.image, whiteOn);
    // Both replies to 1.e4 are its children, with the main line's first.
    ASSERT_EQ(first.children.size(), 2u);
    EXPECT_EQ(first.children[0].text, "e5 -- good");
    EXPECT_EQ(first.children[0].image, blackOn);
    EXPECT_EQ(first.children[1].text, "c5") << "an empty comment adds nothing";
    EXPECT_EQ(first.children[1].image, blackOff);
    ASSERT_EQ(first.children[0].children.size(), 1u);
    const std::string knight = first.children[0].children[0].text;
    ASSERT_FALSE(knight.empty());
    // The label shows a piece glyph where the notation has a letter. The cast is needed because a
    // plain char of this value may be negative.
    EXPECT_EQ(static_cast<unsigned char>(knight[0]), 0x83u) << "the White knight's glyph";
    EXPECT_EQ(knight.substr(1), std::string(nf3->notation).substr(1));
    EXPECT_TRUE(first.children.empty() || tree.IsExpanded(tree.GetChildItem(tree.GetRootItem())));
    // Each item's data is the address of its move record, and the selection rests on the last node
    // of the line.
    EXPECT_EQ(reinterpret_cast<MoveRecord*>(tree.GetItemData(tree.CurrentItem())), nf3)
        << "a rebuild selects the current node";

    // A jump to the side line: after the rebuild its moves carry the on-line icons.
    app->m_trees.Line().line.Truncate(2);
    // The line was cut to root and e4, so pushing c5 makes it root, e4, c5. e5 and Nf3 stay in the
    // tree but must lose their on-line icons.
    app->m_trees.PushLineNode(c5);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    top = ReadTree(tree, tree.GetRootItem());
    EXPECT_EQ(top.children[0].children[0].image, tree.ImageOfSlot(CVarTreeCtrl::kSlotBlackOffLine));
    EXPECT_EQ(top.children[0].children[1].image, blackOn);
    EXPECT_EQ(top.children[0].children[0].children[0].image,
              tree.ImageOfSlot(CVarTreeCtrl::kSlotWhiteOffLine));

    // Clearing removes the root item as well, whereas a rebuild for a new game leaves that one.
    SendToView(g_hVarListView, UM_VARLIST_CLEAR);
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_TRUE(boxes.empty());
}

// The tree paints in the view's colours (the desktop's window text and background) whatever it
// was given before, and answers its own child controls (its label editor) green on black.
TEST_F(CaptureTreeViews, TreePaintsInTheViewsColoursAndGivesItsEditorGreenOnBlack) {
    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    CVarTreeCtrl& tree = view->Tree();
    auto* widget = qobject_cast<QTreeWidget*>(tree.GetWidget());
    ASSERT_NE(widget, nullptr);
    // Colours unlike the expected ones are set first, so that the checks fail if the tree keeps
    // what it was given.
    tree.SetBkColor(RGB(90, 10, 10));
    tree.SetTextColor(RGB(10, 90, 10));
    const QImage shot = widget->grab().toImage();
    // A point just inside the lower right corner, away from the one label this tree shows, so it
    // gives the plain background.
    const QPoint corner = widget->viewport()->geometry().bottomRight() - QPoint(4, 4);
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    // COLORREF stores red in the lowest byte and QRgb stores blue there, so the channels are taken
    // apart and put together again.
    EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF,
              qRgb(GetRValue(window), GetGValue(window), GetBValue(window)) & 0xFFFFFF);
    EXPECT_EQ(widget->palette().color(QPalette::Text),
              QColor(GetRValue(text), GetGValue(text), GetBValue(text)));

    // What the tree answers a child control that asks.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Starts from the opposite mode, so that TRANSPARENT below proves the handler set it.
    dc.SetBkMode(OPAQUE);
    CTLCOLORINFO info{nullptr, CTLCOLOR_EDIT};
    // The message's result is a brush handle, which FromHandle turns back into its object to read
    // the colour.
    auto* brush = dynamic_cast<CBrush*>(CGdiObject::FromHandle(reinterpret_cast<HBRUSH>(
        tree.SendMessage(WM_CTLCOLOR, WPARAM(dc.GetSafeHdc()), LPARAM(&info)))));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->Color(), COLORREF(0x000000));
    EXPECT_EQ(dc.GetTextColor(), COLORREF(0x00FF00));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
}

TEST_F(CaptureTreeViews, TreeOfANewGameIsTheRootAloneAndEndRecordsReadAsTexts) {
    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Tree().GetCount(), 1u);

    MoveRecord* e4 = Play(GetCurrentNode(), "e2e4", true);
    // The resignation is linked below e4 without being pushed on the line. The view is already
    // open, so it learns of both new records only through the rebuild message.
    MoveRecord* resign = AllocMoveRecord();
    resign->InitResignation(true, *e4);
    resign->LinkToParent(*e4);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    CVarTreeCtrl& tree = view->Tree();
    HTREEITEM e4Item = tree.GetChildItem(tree.GetRootItem());
    ASSERT_NE(e4Item, nullptr);
    HTREEITEM last = tree.GetChildItem(e4Item);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(LPCSTR(tree.GetItemText(last))), Text(kTextTreeResigned) + ".");
}

TEST_F(CaptureTreeViews, TreeLabelCutsALongCommentFromAGameFileAndKeepsTheNotation) {
    MoveRecord* e4 = Play(GetCurrentNode(), "e2e4", true);
    // Longer than a label can hold. The tree turns piece letters into glyphs in the notation, and
    // the leading capital shows whether it leaves the comment alone.
    std::string comment(1100, 'c');
    comment[0] = 'Q';  // a comment's capitals are no piece letters
    SetComment(e4, comment);
    // Through a game file, as a comment from elsewhere arrives.
    app->m_trees.CloseTree();
    const std::string file = install->Path("long.gam");
    // The working tree's own file, made in SetUp, serves as the game file under a new name. The
    // tree is closed before its file is copied and loaded.
    fs::copy_file(install->Path("unnamed.tre"), file);
    ASSERT_TRUE(app->m_trees.LoadGameTree(file.c_str()));
    // The loaded comment is complete, so the cut checked below happens in the label and not in the
    // file.
    ASSERT_EQ(std::string(GetLineNode(1)->GetComment()), comment);
    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    CVarTreeCtrl& tree = view->Tree();
    const std::string label(LPCSTR(tree.GetItemText(tree.GetChildItem(tree.GetRootItem()))));
    // The label size includes the terminating zero, so the text is one character shorter.
    EXPECT_EQ(label.size(), size_t(CVarTreeCtrl::kLabelSize - 1));
    EXPECT_EQ(label.substr(0, 7), "e4 -- Q");
    EXPECT_EQ(label.back(), 'c');
}

TEST_F(CaptureTreeViews, SelectingAMoveMovesTheBoardOnlyInATwoHumanGame) {
    MoveRecord* e4 = Play(GetCurrentNode(), "e2e4", true);
    // e4 is now the current node, so the root is fetched as line node 0 to make d4 an alternative
    // to e4, not a reply.
    MoveRecord* d4 = Play(GetLineNode(0), "d2d4", false);
    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    CVarTreeCtrl& tree = view->Tree();
    HTREEITEM e4Item = tree.GetChildItem(tree.GetRootItem());
    HTREEITEM d4Item = tree.GetNextSiblingItem(e4Item);
    ASSERT_NE(d4Item, nullptr);

    tree.SelectItem(d4Item);
    QApplication::processEvents();
    // The selection is remembered in any kind of game; only the message to the board depends on
    // the players.
    EXPECT_EQ(CVarListView::SelectedRecord(), d4);
    EXPECT_TRUE(board.shown.empty()) << "no players: not a two-human game";

    // Handed over to the application; TearDown deletes them.
    app->m_pWhite = new LocalPlayer(0);
    app->m_pBlack = new LocalPlayer(1);
    ASSERT_TRUE(IsTwoHumanGame());
    tree.SelectItem(e4Item);
    // Leaves time for a message to the board that is not sent straight from the selection.
    QTest::qWait(50);
    QApplication::processEvents();
    ASSERT_EQ(board.shown.size(), 1u);
    EXPECT_EQ(board.shown[0], LPARAM(e4));

    // While a comment is edited the tree's notifications are ignored.
    app->m_commentEditing = 1;
    tree.SelectItem(d4Item);
    QApplication::processEvents();
    // Reset at once, since the application is shared with the tests that follow.
    app->m_commentEditing = 0;
    // The tree has moved to d4, but the remembered record is still e4 and the board has received
    // no second message.
    EXPECT_EQ(CVarListView::SelectedRecord(), e4);
    EXPECT_EQ(board.shown.size(), 1u);
}

// A game file whose tree holds more than 20,000 nodes: a line of 1,180 plies with sixteen side
// moves at each. Each move's alternatives follow it at its own level, so a walk that recursed
// per sibling would go 20,000 calls deep.
TEST_F(CaptureTreeViews, TreeOfABigGameFileIsShownWhole) {
    // The knights go out and back, so the position repeats every four plies and the line can be
    // made as long as wanted. The side moves avoid the g-knights and f-pawns and are never
    // continued, so all sixteen stay legal at each turn.
    const char* whiteMain[] = {"g1f3", "f3g1"};
    const char* blackMain[] = {"g8f6", "f6g8"};
    const char* whiteSide[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                               "e2e3", "e2e4", "h2h3", "h2h4", "g2g3", "g2g4", "b1a3", "b1c3"};
    const char* blackSide[] = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5",
                               "e7e6", "e7e5", "h7h6", "h7h5", "g7g6", "g7g5", "b8a6", "b8c6"};
    constexpr int kPlies = 1180;
    MoveRecord* node = GetCurrentNode();
    int nodes = 0;
    for (int ply = 0; ply < kPlies; ++ply) {
        const bool white = ply % 2 == 0;
        const char* main = white ? whiteMain[(ply / 2) % 2] : blackMain[(ply / 2) % 2];
        MoveRecord* next = AllocMoveRecord();
        ASSERT_TRUE(next->InitFromMove(main, *node, kCodeNone)) << ply;
        // Linked before the side moves, so that it comes first among its siblings; the walk below
        // relies on this by following first children.
        next->LinkToParent(*node);
        ++nodes;
        for (const char* side : white ? whiteSide : blackSide) {
            MoveRecord* alt = AllocMoveRecord();
            ASSERT_TRUE(alt->InitFromMove(side, *node, kCodeNone)) << side;
            alt->LinkToParent(*node);
            ++nodes;
        }
        node = next;
    }
    // 1,180 plies with 17 moves each give 20,060 nodes, and the root makes one item more in the
    // tree.
    ASSERT_GT(nodes, 20000);
    app->m_trees.CloseTree();
    const std::string file = install->Path("big.gam");
    fs::copy_file(install->Path("unnamed.tre"), file);
    ASSERT_TRUE(app->m_trees.LoadGameTree(file.c_str()));

    CVarListView* view = ShowTree();
    ASSERT_NE(view, nullptr);
    CVarTreeCtrl& tree = view->Tree();
    EXPECT_EQ(tree.GetCount(), UINT(nodes + 1));
    // Down the main line: each move holds its continuation first, then the 16 side moves
    // (leaves) follow it at its level.
    HTREEITEM item = tree.GetChildItem(tree.GetRootItem());
    int depth = 0;
    while (item) {
        int siblings = 0;
        // The current item is the main move, so exactly the sixteen side moves must follow it,
        // none with children of its own.
        for (HTREEITEM s = tree.GetNextSiblingItem(item); s; s = tree.GetNextSiblingItem(s)) {
            ++siblings;
            ASSERT_FALSE(tree.ItemHasChildren(s));
        }
        ASSERT_EQ(siblings, 16) << depth;
        item = tree.GetChildItem(item);
        ++depth;
    }
    EXPECT_EQ(depth, kPlies);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    // A rebuild replaces the items; had it added to them, the count would have grown.
    EXPECT_EQ(tree.GetCount(), UINT(nodes + 1));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
