// The move list as the application's template 130 makes it, opened through the main frame's
// ShowViewOfClass beside a document window, with the staged resource library, over a game line
// built from real moves: its cells for each column set and row mode, the status line, the
// toolbar (pictures, tips, refusals), new plies, the auto step against a scripted game thread,
// the comment editor and an edited label, and the frame's place from its window record.
#include "frames/move_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board_view.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/view_handles.h"
#include "frames/child_frames.h"
#include "frames/figurine_text.h"
#include "frames/main_frame.h"
#include "frames/move_comment.h"
#include "frames/view_broadcast.h"
#include "platform/afx/dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/afx/system_metrics.h"
#include "platform/win/kernel.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "support/gui_start.h"

// A plain view for the document window the move list opens beside.
class HostView : public CView {
    DECLARE_DYNCREATE(HostView)
};
IMPLEMENT_DYNCREATE(HostView, CView)

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;
using frames_test::Text;

// Stands at the board view's handle: answers UM_RESHOW_MOVE from a script and keeps the
// positions it is asked to show.
class BoardStandIn : public CWnd {
  public:
    std::vector<LRESULT> reshowAnswers;
    int reshows = 0;
    std::vector<std::pair<WPARAM, LPARAM>> shown;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_RESHOW_MOVE) {
            const LRESULT r = size_t(reshows) < reshowAnswers.size() ? reshowAnswers[reshows] : 0;
            ++reshows;
            return r;
        }
        if (message == UM_SHOW_POSITION)
            shown.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MoveListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("move_list_view_gui_test", qapp, app, library);
        InitializeCriticalSection(&app->m_commandLock);
        InitializeCriticalSection(&app->m_sideToMoveLock);
        app->m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app->RegisterViewTemplates();
    }

    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        ASSERT_TRUE(fs::exists(Stage() + "/disc1/disc1.id"));
        app->m_paths.installFolder = install.Root() + "/";
        app->m_paths.disc1Folder = app->m_paths.dataFolder = Stage() + "/disc1/";
        app->m_trees.SetInstallFolder(install.Root() + "/");
        app->m_trees.Activate();
        app->ResetSharedBoard();  // the start position
        ASSERT_TRUE(app->m_trees.CreateWorkingTree("unnamed.tre"));
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 1000, 700);
        frame->ShowWindow(SW_SHOW);
        boxes.clear();
        ASSERT_TRUE(board.Create(nullptr, "board", 0, RECT{0, 0, 10, 10}, nullptr, 0));
        g_hBoardView = board.m_hWnd;
        SetPlayers(kTypeLocal, kTypeLocal);
        SetSideToMove(0);
    }

    void TearDown() override {
        app->m_commentEditing = 0;
        app->m_gameLoopStop = 0;
        g_hBoardView = nullptr;
        board.DestroyWindow();
        // No longer the main window when it goes, so the program is not told to quit and the
        // next test's dialogs still run their loops.
        CWnd* main = app->m_pMainWnd;
        app->m_pMainWnd = nullptr;
        if (main)
            main->DestroyWindow();
        QApplication::processEvents();
        SetPlayers(-1, -1);
        app->m_trees.CloseTree();
        win::SetMessageBoxResponder(nullptr);
    }

    static void SetPlayers(int white, int black) {
        delete app->m_pWhite;
        delete app->m_pBlack;
        app->m_pWhite = white < 0 ? nullptr : new Player(0, white);
        app->m_pBlack = black < 0 ? nullptr : new Player(1, black);
    }

    // Plays `moves` ("e2e4" ...) onto the line from the start position.
    static void Play(const std::vector<const char*>& moves) {
        for (const char* m : moves) {
            MoveRecord* previous = GetCurrentNode();
            MoveRecord* node = AllocMoveRecord();
            ASSERT_TRUE(node->InitFromMove(m, *previous, kCodeNone)) << m;
            node->LinkToParent(*previous);
            ASSERT_TRUE(app->m_trees.PushLineNode(node));
        }
    }

    static void Comment(int ply, const char* text) {
        auto* copy = static_cast<char*>(TreeAlloc(std::strlen(text) + 1));
        std::strcpy(copy, text);
        GetLineNode(ply)->SetComment(copy);
    }

    // Opens the move list as the View command does: beside the active document's window.
    CMoveListView* Open() {
        auto* host = new CMultiDocTemplate(0, RUNTIME_CLASS(CChessDoc),
                                           RUNTIME_CLASS(CTitleChildWnd), RUNTIME_CLASS(HostView));
        app->AddDocTemplate(host);
        EXPECT_NE(host->OpenDocumentFile(nullptr), nullptr);
        QApplication::processEvents();
        frame->ShowViewOfClass(app->m_pMoveListTemplate, RUNTIME_CLASS(CMoveListView));
        QApplication::processEvents();
        view = TheMoveListView();
        return view;
    }

    std::string Cell(int row, int column) {
        return std::string(LPCSTR(view->List().GetItemText(row, column)));
    }
    int Rows() { return view->List().GetItemCount(); }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    testing_support::TempTree install;
    CMainFrame* frame = nullptr;
    CMoveListView* view = nullptr;
    BoardStandIn board;
    std::vector<std::string> boxes;
};

// White's and Black's figurines: the five piece letters in place, everything else kept.
TEST(FigurineText, PieceLettersBecomeTheirSetsCodes) {
    const struct {
        int set;
        const char* in;
        const char* out;
    } cases[] = {
        {kFigurineWhite, "Nf3",
         "\x83"
         "f3"},
        {kFigurineBlack, "Qxd5+", "\x89xd5+"},
        {kFigurineWhite, "BKNQR", "\x81\x82\x83\x84\x85"},
        {kFigurineBlack, "BKNQR", "\x86\x87\x88\x89\x8a"},
        {kFigurineWhite, "e8=Q", "e8=\x84"},
        {kFigurineWhite, "O-O", "O-O"},  // castling's letters are not pieces
        {kFigurineBlack, "exd6ep", "exd6ep"},
        {kFigurineWhite, "", ""},
    };
    for (const auto& c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.in);
        ToFigurineText(c.set, text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    ToFigurineText(kFigurineWhite, nullptr);  // ignored
}

TEST_F(MoveListTest, OpensAtTemplate130WithItsChildrenTitleAndHandle) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(g_hMoveListView.load(), view->GetSafeHwnd());
    EXPECT_TRUE(app->IsViewOpen(kViewMoveList));
    EXPECT_EQ(std::string(LPCSTR(view->GetWindowText())), "Moves");
    EXPECT_EQ(std::string(LPCSTR(view->GetParentFrame()->GetWindowText())), "Moves");
    EXPECT_NE(view->GetDlgItem(IDC_MOVELIST_LIST), nullptr);
    EXPECT_NE(view->GetDlgItem(IDC_MOVELIST_TOOLBAR), nullptr);
    EXPECT_NE(view->GetDlgItem(IDC_MOVELIST_STATUS), nullptr);
    EXPECT_EQ(view->ColumnMask(), kColumnsAnnotated);
    ASSERT_EQ(view->List().GetColumnCount(), 4);
    // The list draws in the figurine font at 10 points.
    ASSERT_NE(view->List().GetFont(), nullptr);
    LOGFONT lf;
    view->List().GetFont()->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Kestrix");
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_LT(lf.lfHeight, 0);

    // The toolbar: separator, 61632, 61633, separator, 61634-61636, each with a picture and its
    // tip from the resource string of its command.
    CToolBarCtrl& bar = view->ToolBar();
    ASSERT_EQ(bar.GetButtonCount(), 7);
    // Below the list, wide enough for its buttons, left of the status line.
    RECT barRect{}, listRect{}, client{};
    view->GetClientRect(&client);
    bar.GetClientRect(&barRect);
    view->List().GetClientRect(&listRect);
    EXPECT_GE(barRect.right, 5 * 16);
    EXPECT_EQ(bar.GetWidget()->y(), client.bottom - 30);
    EXPECT_EQ(listRect.bottom, client.bottom - 30);
    EXPECT_EQ(view->StatusLine().GetWidget()->x(), 150);
    const int commands[] = {0, 61632, 61633, 0, 61634, 61635, 61636};
    QList<QAction*> actions = bar.ToolBarWidget()->actions();
    ASSERT_EQ(actions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        TBBUTTON b;
        ASSERT_TRUE(bar.GetButton(i, &b));
        EXPECT_EQ(b.idCommand, commands[i]) << i;
        if (!commands[i]) {
            EXPECT_TRUE(b.fsStyle & TBSTYLE_SEP);
            continue;
        }
        EXPECT_TRUE(bar.IsButtonEnabled(commands[i]));
        EXPECT_EQ(std::string(LPCSTR(bar.GetButtonTip(commands[i]))), Text(UINT(commands[i])));
        EXPECT_FALSE(actions[i]->icon().isNull()) << "bitmap 295 cell for " << commands[i];
    }

    // Show, hide and close through the views' shared messages.
    HideListViews();
    EXPECT_FALSE(view->GetParentFrame()->IsWindowVisible());
    EXPECT_FALSE(app->IsViewOpen(kViewMoveList));
    ShowListViews();
    EXPECT_TRUE(view->GetParentFrame()->IsWindowVisible());
    EXPECT_TRUE(app->IsViewOpen(kViewMoveList));
    ::SendMessage(g_hMoveListView.load(), UM_CLOSE_VIEW, 0, 0);
    for (int i = 0; i < 50 && g_hMoveListView.load(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(g_hMoveListView.load(), nullptr);
    EXPECT_FALSE(app->IsViewOpen(kViewMoveList));
}

// The list paints as the view answers its colour request: the view's text colour (the
// desktop's window text) over the view's green background brush, from the first paint on.
TEST_F(MoveListTest, ListPaintsInTheViewsTextColourOverItsGreenBrush) {
    Play({"e2e4", "d7d5"});
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(view->BackColor(), COLORREF(0x00FF00));
    EXPECT_EQ(view->TextColor(), GetSysColor(COLOR_WINDOWTEXT));
    auto* list = qobject_cast<QTreeWidget*>(view->List().GetWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Rows(), 1);
    const QImage shot = list->grab().toImage();
    // Below the one row, inside the border: the brush.
    const QPoint below = list->viewport()->geometry().bottomLeft() + QPoint(20, -4);
    EXPECT_EQ(shot.pixel(below) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);
    const COLORREF text = view->TextColor();
    EXPECT_EQ(list->palette().color(QPalette::Text),
              QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0, 255, 0));
}

// 1. e4 d5 2. exd5 Qxd5 3. Nc3: the capture and the queen's recapture in figurines, the
// unanswered last move alone on its row.
TEST_F(MoveListTest, CellsForEachColumnSetAndRowMode) {
    Play({"e2e4", "d7d5", "e4d5", "d8d5", "b1c3"});
    Comment(1, "king's pawn");
    Comment(2, "Scandinavian");
    Comment(5, "develops");
    GetLineNode(1)->clockStamp = 3723;
    GetLineNode(2)->clockStamp = 59;
    GetLineNode(5)->clockStamp = 32767;
    ASSERT_NE(Open(), nullptr);
    const std::string n3 =
        "\x83"
        "c3";
    const std::string qd5 =
        "\x89"
        "xd5";
    struct Case {
        int mask;
        int onePly;  // 1: one ply a row
        int row, column;
        std::string text;
    };
    const Case cases[] = {
        // Brief: Move, White, Black.
        {kColumnsBrief, 0, 0, 0, "1"},
        {kColumnsBrief, 0, 0, 1, "e4"},
        {kColumnsBrief, 0, 0, 2, "d5"},
        {kColumnsBrief, 0, 1, 1, "exd5"},
        {kColumnsBrief, 0, 1, 2, qd5},
        {kColumnsBrief, 0, 2, 0, "3"},
        {kColumnsBrief, 0, 2, 1, n3},
        {kColumnsBrief, 0, 2, 2, ""},
        // One ply a row: the number only on White's rows.
        {kColumnsBrief, 1, 0, 0, "1"},
        {kColumnsBrief, 1, 1, 0, ""},
        {kColumnsBrief, 1, 1, 1, ""},
        {kColumnsBrief, 1, 1, 2, "d5"},
        {kColumnsBrief, 1, 4, 0, "3"},
        {kColumnsBrief, 1, 4, 1, n3},
        // Annotated: the pair of a full row, one side's alone, and one ply's bare comment.
        {kColumnsAnnotated, 0, 0, 3, "( king's pawn )   ( Scandinavian )"},
        {kColumnsAnnotated, 0, 1, 3, ""},
        {kColumnsAnnotated, 0, 2, 3, "( develops )"},
        {kColumnsAnnotated, 1, 1, 3, "Scandinavian"},
        {kColumnsAnnotated, 1, 2, 3, ""},
        // Timed: each side's clock reading beside its move.
        {kColumnsTimed, 0, 0, 2, "01:02:03"},
        {kColumnsTimed, 0, 0, 3, "d5"},
        {kColumnsTimed, 0, 0, 4, "00:00:59"},
        {kColumnsTimed, 0, 0, 5, "( king's pawn )   ( Scandinavian )"},
        {kColumnsTimed, 0, 2, 2, "09:06:07"},
        {kColumnsTimed, 0, 2, 4, ""},
        {kColumnsTimed, 1, 1, 2, ""},
        {kColumnsTimed, 1, 1, 4, "00:00:59"},
    };
    for (const Case& c : cases) {
        view->SendMessage(WM_COMMAND, c.onePly ? ID_MOVELIST_ONE_PLY : ID_MOVELIST_TWO_PLIES);
        view->SendMessage(WM_COMMAND, c.mask == kColumnsBrief       ? ID_MOVELIST_BRIEF
                                      : c.mask == kColumnsAnnotated ? ID_MOVELIST_ANNOTATED
                                                                    : ID_MOVELIST_TIMED);
        ASSERT_EQ(view->ColumnMask(), c.mask);
        ASSERT_EQ(Rows(), c.onePly ? 5 : 3);
        EXPECT_EQ(Cell(c.row, c.column), c.text)
            << "set " << c.mask << (c.onePly ? " one ply" : " two plies") << " row " << c.row
            << " column " << c.column;
    }
    // The column titles of the timed set, with their blanks.
    EXPECT_EQ(view->List().GetColumnCount(), 6);
}

TEST_F(MoveListTest, ResignationDrawAndNotationMadeOnce) {
    Play({"e2e4", "e7e5"});
    MoveRecord* resign = AllocMoveRecord();
    resign->InitResignation(false, *GetCurrentNode());
    resign->LinkToParent(*GetCurrentNode());
    app->m_trees.PushLineNode(resign);
    // A record without its notation gets it on first display, kept on the record.
    GetLineNode(2)->notation[0] = '\0';
    ASSERT_NE(Open(), nullptr);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_BRIEF);
    EXPECT_EQ(Cell(0, 2), "e5");
    EXPECT_STREQ(GetLineNode(2)->notation, "e5");
    EXPECT_EQ(Cell(1, 1), Text(kTextResigned));
    // The same record in Black's column ends with a period.
    std::memcpy(GetLineNode(2)->moveText, "rrrr", 5);
    EXPECT_EQ(Cell(0, 2), Text(kTextResigned) + ".");
    std::memcpy(GetLineNode(2)->moveText, "dddd", 5);
    EXPECT_EQ(Cell(0, 2), Text(kTextDrawAgreed) + ".");
}

TEST_F(MoveListTest, StatusLineByPlayersSideAndCheck) {
    ASSERT_NE(Open(), nullptr);
    std::snprintf(app->m_opponentName, sizeof app->m_opponentName, "%s", "Sir Roland");
    struct Case {
        int white, black, side;
        bool check;
        std::string text;
    };
    const Case cases[] = {
        {kTypeLocal, kTypeLocal, 0, false, Text(kTextWhiteToMove)},
        {kTypeLocal, kTypeLocal, 1, false, Text(kTextBlackToMove)},
        {kTypeLocal, kTypeLocal, 0, true, Text(kTextBlackToMove)},  // the side in check: inverted
        {kTypeEngine, kTypeEngine, 1, false, Text(kTextBlackToMove)},
        {kTypeLocal, kTypeEngine, 0, false, Text(kTextYourMove)},
        {kTypeLocal, kTypeEngine, 1, false, Text(kTextEngineThinking)},
        {kTypeLocal, kTypeAdaptive, 1, false, Text(kTextAdaptiveThinking)},
        {kTypeLocal, kTypeAdaptive2, 1, false, Text(kTextType2Thinking)},
        {kTypeLocal, kTypeAdaptive3, 1, false, Text(kTextType3Thinking)},
        {kTypeLocal, kTypeNetwork, 1, false, Text(kTextPeerThinking)},
        {kTypeLocal, kTypePersonality, 1, false, "Sir Roland"},
        {kTypeEngine4, kTypeLocal, 0, false, "Sir Roland"},
        {kTypeEngine, kTypeLocal, 1, false, Text(kTextYourMove)},
    };
    for (const Case& c : cases) {
        SetPlayers(c.white, c.black);
        GetCurrentNode()->flags = c.check ? kFlagCheck : 0;
        view->UpdateToolbarState(c.side);
        EXPECT_EQ(std::string(LPCSTR(view->StatusLine().GetText(0))), c.text)
            << c.white << " v " << c.black << " side " << c.side;
    }
    // A game that is over says so; an unknown type keeps the text.
    GetCurrentNode()->flags = kFlagMate;
    view->UpdateToolbarState(0);
    EXPECT_EQ(std::string(LPCSTR(view->StatusLine().GetText(0))), Text(kTextGameOverInput));
    GetCurrentNode()->flags = 0;
    SetPlayers(kTypeLocal, 9);
    view->UpdateToolbarState(1);
    EXPECT_EQ(std::string(LPCSTR(view->StatusLine().GetText(0))), Text(kTextGameOverInput));
}

TEST_F(MoveListTest, AnnotatedAndTimedColumnsAreRefusedAgainstTheKing) {
    SetPlayers(kTypeLocal, kTypeAdaptive);
    Play({"e2e4", "e7e5"});
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(view->ColumnMask(), kColumnsBrief);
    for (int command : {ID_MOVELIST_ANNOTATED, ID_MOVELIST_TIMED}) {
        boxes.clear();
        ASSERT_TRUE(view->ToolBar().PressButton(command));
        ASSERT_EQ(boxes.size(), 1u) << command;
        EXPECT_EQ(boxes[0], Text(kTextBriefColumnsOnly));
        EXPECT_EQ(view->ColumnMask(), kColumnsBrief);
    }
    // A refill with such a player forces the brief set back.
    SetPlayers(kTypeLocal, kTypeLocal);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_TIMED);
    ASSERT_EQ(view->ColumnMask(), kColumnsTimed);
    SetPlayers(kTypeLocal, kTypeAdaptive);
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_REFILL, 0, 0);
    EXPECT_EQ(view->ColumnMask(), kColumnsBrief);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(MoveListTest, NewPliesFillTheLastRowAndAreReadWhileTheGameLoopIdles) {
    Play({"e2e4", "e7e5", "g1f3"});
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 2), "");
    // The game loop's idle state (its stop flag) after a game ends holds nothing back.
    app->m_gameLoopStop = 1;
    Play({"b8c6"});
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_ADD_PLY, 0, 0);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(1, 2),
              "\x88"
              "c6");
    EXPECT_EQ(int(view->List().GetItemData(1)), 4);
    EXPECT_EQ(std::string(LPCSTR(view->StatusLine().GetText(0))), Text(kTextWhiteToMove));
    // While a comment is edited the list takes no ply and answers no cell.
    app->m_commentEditing = 1;
    Play({"f1b5"});
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_ADD_PLY, 1, 0);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, 1), "");
    app->m_commentEditing = 0;
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_ADD_PLY, 1, 0);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(2, 1),
              "\x81"
              "b5");
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_CLEAR, 0, 0);
    EXPECT_EQ(Rows(), 0);
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_REBUILD, 0, 0);
    EXPECT_EQ(Rows(), 3);
}

// A game thread of the test's own: answers every command it is given, taking back a ply of
// the line for command 9 only while `takeBacks` allows.
class ScriptedGameThread {
  public:
    explicit ScriptedGameThread(int takeBacks) : takeBacks_(takeBacks) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedGameThread() {
        stop_ = true;
        SetEvent(TheApp().m_fanMailEvent);
        thread_.join();
    }
    std::atomic<int> commands{0};

  private:
    void Run() {
        CChessApp& app = TheApp();
        while (!stop_) {
            if (WaitForSingleObject(app.m_fanMailEvent, 100) == WAIT_TIMEOUT || stop_)
                continue;
            EnterCriticalSection(&app.m_commandLock);
            const int code = app.m_commandBlock[0];
            if (code == kCmdTakeBack && takeBacks_ > 0) {
                --takeBacks_;
                app.m_trees.Line().line.Pop();
            }
            app.m_gameReply[1] = BYTE(code);
            LeaveCriticalSection(&app.m_commandLock);
            ++commands;
            SetEvent(app.m_ackEvent);
            WaitForSingleObject(app.m_ack2Event, 5000);
        }
    }
    int takeBacks_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(MoveListTest, AutoStepAgainstScriptedAnswers) {
    Play({"e2e4", "e7e5", "g1f3", "b8c6"});
    ASSERT_NE(Open(), nullptr);
    struct Case {
        const char* what;
        int takeBacks;  // how many take-backs the game thread grants
        int commands;   // command 9s it is asked for
        int plies;      // plies left
    };
    const Case cases[] = {
        {"each take-back shortens the line", 99, 4, 0},
        {"the thread answers without taking back", 0, 1, 4},
        {"two granted, then idle", 2, 3, 2},
    };
    for (const Case& c : cases) {
        app->m_trees.Line().line.SetCount(5);
        ScriptedGameThread thread(c.takeBacks);
        view->SendMessage(WM_COMMAND, ID_MOVELIST_AUTO_BACKWARD);
        EXPECT_TRUE(view->AutoBackward());
        for (int i = 0; i < 500 && view->AutoBackward(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(view->AutoBackward()) << c.what;
        EXPECT_EQ(thread.commands.load(), c.commands) << c.what;
        EXPECT_EQ(app->m_trees.Line().line.Count() - 1, c.plies) << c.what;
    }
    // Forward: the board shows moves until it answers 0; a start clears the other direction.
    app->m_trees.Line().line.SetCount(5);
    board.reshowAnswers = {1, 1, 0};
    view->SendMessage(WM_COMMAND, ID_MOVELIST_AUTO_BACKWARD);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_AUTO_FORWARD);
    EXPECT_TRUE(view->AutoForward());
    EXPECT_FALSE(view->AutoBackward());
    for (int i = 0; i < 500 && view->AutoForward(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(view->AutoForward());
    EXPECT_EQ(board.reshows, 3);
    EXPECT_EQ(app->m_trees.Line().line.Count(), 5);
}

// Runs `act` on the comment dialog once it is up.
void OnDialog(std::function<void(CDialog*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        CDialog* dialog = w ? dynamic_cast<CDialog*>(CWnd::FromWidget(w)) : nullptr;
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(20);
}

QLineEdit* CommentEdit(CDialog* dialog) {
    CWnd* edit = dialog->GetDlgItem(IDC_MOVE_COMMENT_TEXT);
    return edit ? qobject_cast<QLineEdit*>(edit->GetWidget()) : nullptr;
}

TEST_F(MoveListTest, DoubleClickEditsTheRowsCommentThroughTheDialog) {
    Play({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
    ASSERT_NE(Open(), nullptr);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_ONE_PLY);
    int editingSeen = -1;
    bool focused = false;
    OnDialog([&](CDialog* dialog) {
        editingSeen = app->m_commentEditing;
        QLineEdit* edit = CommentEdit(dialog);
        ASSERT_NE(edit, nullptr);
        focused = dialog->GetWidget()->focusWidget() == edit;
        // The 256th character cannot be typed.
        edit->clear();
        QTest::keyClicks(edit, QString(256, 'a'));
        EXPECT_EQ(edit->text().size(), 255);
        edit->setText("the Ruy Lopez knight");
        dialog->SendMessage(WM_COMMAND, IDOK);
    });
    // Row 3 is Black's ply 4.
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(view->List().GetWidget());
    ASSERT_NE(tree, nullptr);
    tree->scrollToTop();
    const QRect rect = tree->visualItemRect(tree->topLevelItem(3));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(editingSeen, 1);
    EXPECT_TRUE(focused);
    EXPECT_EQ(app->m_commentEditing, 0);
    ASSERT_NE(GetLineNode(4)->GetComment(), nullptr);
    EXPECT_STREQ(GetLineNode(4)->GetComment(), "the Ruy Lopez knight");
    EXPECT_EQ(GetLineNode(5)->GetComment(), nullptr);
    QApplication::processEvents();  // the posted refill
    view->SendMessage(WM_COMMAND, ID_MOVELIST_TWO_PLIES);
    EXPECT_EQ(Cell(1, 3), "( the Ruy Lopez knight )");
}

TEST_F(MoveListTest, EditedLabelGoesToItsOwnRowsRecord) {
    Play({"e2e4", "e7e5", "g1f3"});
    ASSERT_NE(Open(), nullptr);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_ONE_PLY);
    NMLVDISPINFO info;
    info.hdr.hwndFrom = view->List().GetSafeHwnd();
    info.hdr.idFrom = IDC_MOVELIST_LIST;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.iItem = 0;
    info.item.lParam = LPARAM(view->List().GetItemData(0));  // ply 1, not the current ply 3
    char text[] = "opens the centre";
    info.item.pszText = text;
    ::SendMessage(view->GetSafeHwnd(), WM_NOTIFY, IDC_MOVELIST_LIST, LPARAM(&info));
    ASSERT_NE(GetLineNode(1)->GetComment(), nullptr);
    EXPECT_STREQ(GetLineNode(1)->GetComment(), "opens the centre");
    EXPECT_EQ(GetLineNode(3)->GetComment(), nullptr);
    EXPECT_EQ(app->m_commentEditing, 0);
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 3), "opens the centre");
}

TEST_F(MoveListTest, LongCommentFromAGameFileIsCutOnScreenAndKept) {
    Play({"e2e4"});
    const std::string long_(1100, 'x');
    Comment(1, long_.c_str());
    ASSERT_NE(Open(), nullptr);
    view->SendMessage(WM_COMMAND, ID_MOVELIST_ONE_PLY);
    EXPECT_EQ(Cell(0, 3), std::string(1023, 'x'));
    // The editor refuses to store more than 255 characters; Cancel keeps the comment whole.
    bool ran = false;
    OnDialog([&](CDialog* dialog) {
        ran = true;
        EXPECT_EQ(CommentEdit(dialog)->text().size(), 1100);
        dialog->SendMessage(WM_COMMAND, IDOK);  // refused with a message, the dialog stays
        EXPECT_EQ(boxes.size(), 1u);
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EditMoveComment(GetLineNode(1));
    EXPECT_TRUE(ran);
    EXPECT_EQ(std::string(GetLineNode(1)->GetComment()), long_);
}

TEST_F(MoveListTest, FramePlaceFromItsWindowRecord) {
    struct Case {
        core::WindowRecord record;
        bool moves;
    };
    const Case cases[] = {
        {{40, 30, 340, 330, 1}, true},
        {{0, 0, 0, 0, 0}, false},          // never written
        {{100, 100, 100, 300, 1}, false},  // no width
        {{100, 300, 200, 100, 1}, false},  // upside down
    };
    for (const Case& c : cases) {
        app->m_settings.windows[core::kRecordMoveList] = c.record;
        ASSERT_NE(Open(), nullptr);
        RECT r{};
        CFrameWnd* f = view->GetParentFrame();
        WINDOWPLACEMENT wp;
        f->GetWindowPlacement(&wp);
        r = wp.rcNormalPosition;
        if (c.moves) {
            EXPECT_EQ(r.left, c.record.left);
            EXPECT_EQ(r.top, c.record.top);
            EXPECT_EQ(r.right - r.left, 300);
        } else {
            EXPECT_GT(r.right, r.left) << "the frame keeps the place it was made at";
            EXPECT_GT(r.bottom, r.top);
        }
        // Closing stores the frame's place.
        f->SendMessage(WM_CLOSE);
        QApplication::processEvents();
        const core::WindowRecord& stored = app->m_settings.windows[core::kRecordMoveList];
        EXPECT_EQ(stored.left, r.left);
        EXPECT_EQ(stored.right, r.right);
        // Close the host document window too, so the next case opens anew.
        if (CMDIChildWnd* child = frame->MDIGetActive())
            child->SendMessage(WM_CLOSE);
        QApplication::processEvents();
    }
}

// A comment typed into the editor goes into the game file and comes back with it; so does a
// comment of 1,100 characters, which the list shows cut to its cell's buffer.
TEST_F(MoveListTest, CommentsRoundTripThroughASavedGameFile) {
    Play({"e2e4", "d7d5", "e4d5"});
    ASSERT_NE(Open(), nullptr);
    OnDialog([&](CDialog* dialog) {
        CommentEdit(dialog)->setText("the Scandinavian");
        dialog->SendMessage(WM_COMMAND, IDOK);
    });
    EditMoveComment(GetLineNode(2));
    const std::string long_(1100, 'y');
    Comment(3, long_.c_str());
    const std::string path = install.Root() + "/scandi.gam";
    app->m_trees.SetTreeName(path.c_str());
    ASSERT_TRUE(app->m_trees.SaveTree());
    ASSERT_TRUE(fs::exists(path));

    // Another game, then the file again: the line's plies bring their comments.
    app->m_trees.CloseTree();
    ASSERT_TRUE(app->m_trees.CreateWorkingTree("unnamed.tre"));
    ASSERT_TRUE(app->m_trees.LoadGameTree(path.c_str()));
    ASSERT_EQ(app->m_trees.Line().line.Count(), 4);
    ::SendMessage(g_hMoveListView.load(), UM_MOVELIST_REBUILD, 0, 0);
    ASSERT_NE(GetLineNode(2)->GetComment(), nullptr);
    EXPECT_STREQ(GetLineNode(2)->GetComment(), "the Scandinavian");
    EXPECT_EQ(std::string(GetLineNode(3)->GetComment()), long_);
    EXPECT_EQ(Cell(0, 3), "( the Scandinavian )");
    EXPECT_EQ(Cell(1, 3), "( " + std::string(1021, 'y'));  // cut to the 1024-byte buffer
}

// In a two-human game a right click or a selected row shows that row's last ply on the board;
// in another game the board is left alone.
TEST_F(MoveListTest, RowClicksShowTheirPositionInATwoHumanGame) {
    Play({"e2e4", "e7e5", "g1f3"});
    ASSERT_NE(Open(), nullptr);
    auto* tree = qobject_cast<QTreeWidget*>(view->List().GetWidget());
    ASSERT_NE(tree, nullptr);
    auto rightClick = [&](int row) {
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseMove(tree->viewport(), rect.center());
        emit tree->customContextMenuRequested(tree->viewport()->mapTo(tree, rect.center()));
    };
    rightClick(1);  // White's ply 3 alone on its row
    ASSERT_FALSE(board.shown.empty());
    EXPECT_EQ(board.shown.back().first, 0u);
    EXPECT_EQ(board.shown.back().second, LPARAM(GetLineNode(3)));
    board.shown.clear();
    view->List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(board.shown.size(), 1u);
    EXPECT_EQ(board.shown[0].first, 1u);
    EXPECT_EQ(board.shown[0].second, LPARAM(GetLineNode(2)));  // the full row's Black ply

    SetPlayers(kTypeLocal, kTypeEngine);
    board.shown.clear();
    rightClick(0);
    view->List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(board.shown.empty());
}

// In a network game an edited comment goes to the game thread for the peer as command 19 with
// the ply's index, under the command lock; no answer is awaited.
TEST_F(MoveListTest, NetworkGameHandsTheCommentToTheGameThread) {
    Play({"e2e4", "e7e5"});
    ASSERT_NE(Open(), nullptr);
    SetPlayers(kTypeLocal, kTypeNetwork);
    std::memset(app->m_commandBlock, 0, sizeof app->m_commandBlock);
    ResetEvent(app->m_fanMailEvent);
    SetMoveComment(GetLineNode(1), "played at once");
    EXPECT_EQ(app->m_commandBlock[0], kCmdComment);
    EXPECT_EQ(app->m_commentIndex, 1);
    EXPECT_STREQ(app->m_commentText, "played at once");
    EXPECT_EQ(WaitForSingleObject(app->m_fanMailEvent, 0), WAIT_OBJECT_0);
    // Outside a network game nothing goes to the game thread.
    SetPlayers(kTypeLocal, kTypeLocal);
    std::memset(app->m_commandBlock, 0, sizeof app->m_commandBlock);
    SetMoveComment(GetLineNode(2), "symmetric");
    EXPECT_EQ(app->m_commandBlock[0], 0);
    EXPECT_STREQ(GetLineNode(2)->GetComment(), "symmetric");
}

// A click on the Annotation column's title edits the current move's comment; other titles and
// the toolbar's help ask nothing of the game.
TEST_F(MoveListTest, AnnotationTitleEditsTheCurrentMovesComment) {
    Play({"e2e4", "e7e5", "g1f3"});
    ASSERT_NE(Open(), nullptr);
    auto* tree = qobject_cast<QTreeWidget*>(view->List().GetWidget());
    ASSERT_NE(tree, nullptr);
    int dialogs = 0;
    auto answer = [&] {
        OnDialog([&](CDialog* dialog) {
            ++dialogs;
            CommentEdit(dialog)->setText("develops");
            dialog->SendMessage(WM_COMMAND, IDOK);
        });
    };
    answer();
    emit tree->header()->sectionClicked(1);  // White: nothing
    emit tree->header()->sectionClicked(3);  // Annotation of the annotated set
    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(GetLineNode(3)->GetComment(), nullptr);
    EXPECT_STREQ(GetLineNode(3)->GetComment(), "develops");
    view->SendMessage(WM_COMMAND, ID_MOVELIST_TIMED);
    NMHDR help;
    help.hwndFrom = view->ToolBar().GetSafeHwnd();
    help.idFrom = IDC_MOVELIST_TOOLBAR;
    help.code = TBN_CUSTHELP;
    ::SendMessage(view->GetSafeHwnd(), WM_NOTIFY, IDC_MOVELIST_TOOLBAR, LPARAM(&help));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(kTextMoveListHelp));
}

}  // namespace
