// The program's own automation commands (see platform/afx/automation.h): what an end-to-end test
// reads off the screen as a person would: the status bar, the pieces standing on the board, where
// a square lies in the board window, the board window's title (and the titles it has shown), a
// picture of the board window, the moves on the line with the side to move and their clock
// stamps, where a view's frame lies; and two game operations that no menu command starts yet: a
// jump to a move of the line and a side's player.
#include "app/automation_commands.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_geometry_3d.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/computer_player.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/player_history.h"
#include "frames/captures_view.h"
#include "frames/chat_dialog.h"
#include "frames/clock_view.h"
#include "frames/intro_dlg.h"
#include "frames/main_frame.h"
#include "frames/move_list_view.h"
#include "frames/var_list_view.h"
#include "media/dib.h"
#include "platform/afx/automation.h"
#include "platform/afx/view.h"
#include "platform/afx/win_app.h"

namespace {

std::string StatusText(const std::string&) {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? std::string(frame->StatusBar().GetPaneText(0)) : "error";
}

// 64 characters, rank 8 to rank 1 and file a to h: the letter of the piece standing there
// (White upper case) or '.', then " flipped" when the board is seen from Black's side.
std::string BoardText(const std::string&) {
    CChessBdView* view = TheBoardView();
    if (!view || !view->GetGeometry())
        return "error";
    static const char kLetters[] = "prbqkn";
    std::string out;
    for (char rank = '8'; rank >= '1'; --rank)
        for (char file = 'a'; file <= 'h'; ++file) {
            CChessPiece* piece = view->FindPieceOn(rank, file);
            if (!piece || piece->GetKind() > 5) {
                out += '.';
                continue;
            }
            char c = kLetters[piece->GetKind()];
            out += piece->IsWhite() ? char(c - 'a' + 'A') : c;
        }
    if (view->GetGeometry()->IsFlipped())
        out += " flipped";
    return out;
}

// "boardset": the board's geometry kind (1 flat, 2 perspective), its picture's size, archive
// and bitmap, and the record's depth mode: "2 480x360 MS05CW.bag MS05CWC2.bmp depth 0".
std::string BoardSetText(const std::string&) {
    CChessBdView* view = TheBoardView();
    BoardGeometry* geometry = view ? view->GetGeometry() : nullptr;
    CDIB* dib = geometry ? geometry->GetBoardDib() : nullptr;
    if (!dib)
        return "error";
    return std::to_string(geometry->GetKind()) + " " + std::to_string(dib->Width()) + "x" +
           std::to_string(dib->Height()) + " " + geometry->GetArchive() + " " +
           geometry->GetBoardBitmap() + " depth " + std::to_string(geometry->GetDepthMode());
}

// "square e2": the client point at the middle of the square ("x y"), found through the
// geometry's own point-to-square mapping so it holds for every board layout.
std::string SquarePoint(const std::string& arg) {
    CChessBdView* view = TheBoardView();
    if (!view || !view->GetGeometry() || arg.size() != 2)
        return "error";
    BoardGeometry* geometry = view->GetGeometry();
    long sx = 0, sy = 0, n = 0;
    RECT scan{0, 0, 640, 480};
    if (auto* perspective = dynamic_cast<BoardGeometry3D*>(geometry)) {
        // Only the square's own cell of the grid.
        POINT corners[4] = {};
        perspective->GetSquareCorners(arg[1], arg[0], corners);
        scan = RECT{corners[0].x, corners[0].y, corners[0].x + 1, corners[0].y + 1};
        for (const POINT& c : corners) {
            scan.left = std::min(scan.left, c.x);
            scan.top = std::min(scan.top, c.y);
            scan.right = std::max(scan.right, c.x + 1);
            scan.bottom = std::max(scan.bottom, c.y + 1);
        }
    }
    for (int y = scan.top; y < scan.bottom; ++y)
        for (int x = scan.left; x < scan.right; ++x) {
            char rank = 0, file = 0;
            if (geometry->PointToSquare(POINT{x, y}, &rank, &file) && file == arg[0] &&
                rank == arg[1]) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (!n)
        return "error";
    return std::to_string(sx / n) + " " + std::to_string(sy / n);
}

// The title of the board's frame window.
std::string BoardTitle(const std::string&) {
    CChessBdView* view = TheBoardView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    return frame ? std::string(LPCSTR(frame->GetWindowText())) : "error";
}

// "boardtitles": every title the board's frame has shown since the previous call, oldest first,
// separated by '|' (the first call starts the record and answers the title shown). It sees
// the titles set while the program was too busy to answer, such as the thinking text of a
// hint.
std::string BoardTitles(const std::string&) {
    static std::vector<std::string> shown;
    static QPointer<QWidget> watched;
    CChessBdView* view = TheBoardView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return "error";
    if (watched != widget) {
        watched = widget;
        shown.assign(1, widget->windowTitle().toStdString());
        QObject::connect(widget, &QWidget::windowTitleChanged, widget,
                         [](const QString& title) { shown.push_back(title.toStdString()); });
    }
    std::string out;
    for (const std::string& title : shown)
        out += (out.empty() ? "" : "|") + title;
    shown.clear();
    return out;
}

std::string GrabBoard(const std::string& path) {
    CChessBdView* view = TheBoardView();
    if (!view || !view->GetWidget() || path.empty())
        return "error";
    return view->GetWidget()->grab().toImage().save(QString::fromStdString(path), "PNG") ? "ok"
                                                                                         : "error";
}

// "line": the moves on the current line and the side to move ("4 w", "0 b").
std::string LineText(const std::string&) {
    const MoveRecord* root = GetLineNode(0);
    if (!root)
        return "error";
    return std::to_string(TheApp().m_trees.Line().line.Count() - 1) +
           (GetSideToMove() == 1 ? " b" : " w");
}

// "setplayer <side> <roster code>": gives a side the player of that roster code, as the opponent
// choice does. It runs after the answer, as a menu command would, since it waits for the game
// thread.
std::string SetPlayer(const std::string& arg) {
    int side = -1, code = -1;
    if (std::sscanf(arg.c_str(), "%d %d", &side, &code) != 2 || side < 0 || side > 1 || code < 0)
        return "error";
    QTimer::singleShot(0, [side, code] { PostSetPlayer(side, code); });
    return "ok";
}

// "jump <ply>": makes the position after <ply> moves of the line current, as picking that move
// in the move list does. It runs after the answer, as a menu command would, since it waits for
// the game thread.
std::string JumpToPly(const std::string& arg) {
    char* end = nullptr;
    const long ply = std::strtol(arg.c_str(), &end, 10);
    if (arg.empty() || *end || ply < 0 || ply >= TheApp().m_trees.Line().line.Count())
        return "error";
    QTimer::singleShot(0, [ply] {
        if (MoveRecord* node = GetLineNode(int(ply)))
            JumpToNode(node);
    });
    return "ok";
}

// "startgame <kind> <choice> <white> <black>": starts a new game of that kind with those roster
// codes, as the new-game wizard's finish does. It runs after the answer.
std::string StartGame(const std::string& arg) {
    int kind = 0, choice = 0, white = 0, black = 0;
    if (std::sscanf(arg.c_str(), "%d %d %d %d", &kind, &choice, &white, &black) != 4)
        return "error";
    QTimer::singleShot(0, [=] { StartNewGame(kind, choice, white, black); });
    return "ok";
}

// "comment <ply>": the comment of the line's move at <ply> ("" when it has none).
std::string LineComment(const std::string& arg) {
    char* end = nullptr;
    const long ply = std::strtol(arg.c_str(), &end, 10);
    if (arg.empty() || *end || ply < 0 || ply >= TheApp().m_trees.Line().line.Count())
        return "error";
    const MoveRecord* node = GetLineNode(int(ply));
    const char* text = node ? node->GetComment() : nullptr;
    return text ? text : "";
}

// "review": how many review messages the board view has received, and the last one's mark.
std::string ReviewMessages(const std::string&) {
    const CChessBdView* view = TheBoardView();
    if (!view)
        return "error";
    return std::to_string(view->m_reviewsReceived) + " " + std::to_string(view->m_lastReviewMark);
}

// "stamps": the clock stamps of the current line's moves, ply 1 first, blank-separated.
std::string LineStamps(const std::string&) {
    std::string out;
    const int count = TheApp().m_trees.Line().line.Count();
    for (int i = 1; i < count; ++i)
        if (const MoveRecord* node = GetLineNode(i))
            out += (out.empty() ? "" : " ") + std::to_string(node->clockStamp);
    return out;
}

// The widget of the first visible view of run-time class `cls`, or null.
QWidget* VisibleViewWidget(const std::string& cls) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CView*>(CWnd::FromWidget(w));
                view && w->isVisible() && cls == view->GetRuntimeClass()->m_lpszClassName)
                return w;
    return nullptr;
}

// "grabview <view class> <path>": saves a picture of the first visible view of that run-time
// class, children included, as PNG; "ok" or "error".
std::string GrabView(const std::string& arg) {
    const auto space = arg.find(' ');
    if (space == std::string::npos)
        return "error";
    QWidget* w = VisibleViewWidget(arg.substr(0, space));
    const std::string path = arg.substr(space + 1);
    if (!w || path.empty())
        return "error";
    return w->grab().toImage().save(QString::fromStdString(path), "PNG") ? "ok" : "error";
}

// "frame <view class>": the normal rectangle of the frame around the first visible view of that
// run-time class, "<left> <top> <right> <bottom>" as its window record keeps it; "error" when
// there is none.
std::string ViewFrameRect(const std::string& cls) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            auto* view = dynamic_cast<CView*>(CWnd::FromWidget(w));
            if (!view || !w->isVisible() || cls != view->GetRuntimeClass()->m_lpszClassName)
                continue;
            CFrameWnd* frame = view->GetParentFrame();
            WINDOWPLACEMENT placement;
            if (!frame || !frame->GetWindowPlacement(&placement))
                return "error";
            const RECT& r = placement.rcNormalPosition;
            return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                   std::to_string(r.right) + " " + std::to_string(r.bottom);
        }
    }
    return "error";
}

// "chat": the chat dialog's lines, " | " between them; "error no chat" while it is closed.
std::string ChatLines(const std::string&) {
    if (!g_pChatDialog)
        return "error no chat";
    std::string out;
    for (const std::string& line : g_pChatDialog->Lines())
        out += (out.empty() ? "" : " | ") + line;
    return out;
}

// "chatsend <remark> <text>": picks the remark (0 none) and types the text (may be empty) in the
// chat dialog, then presses its send button, as a person would.
std::string ChatSend(const std::string& arg) {
    if (!g_pChatDialog)
        return "error no chat";
    char* end = nullptr;
    const long remark = std::strtol(arg.c_str(), &end, 10);
    if (end == arg.c_str() || remark < 0 || remark >= kChatRemarkCount)
        return "error";
    std::string text = *end == ' ' ? std::string(end + 1) : std::string();
    if (auto* combo = static_cast<CComboBox*>(g_pChatDialog->GetDlgItem(IDC_CHAT_REMARKS)))
        combo->SetCurSel(int(remark));
    g_pChatDialog->SetDlgItemText(IDC_CHAT_LINE, text.c_str());
    QTimer::singleShot(0, [] {
        if (g_pChatDialog)
            g_pChatDialog->SendMessage(WM_COMMAND, IDC_CHAT_SEND, 0);
    });
    return "ok";
}

// "netgame": starts a network game as the new-game wizard's network branch does (the lobby's
// dialog comes up). It runs after the answer, since it waits for the lobby and the connection.
std::string NetGame(const std::string&) {
    QTimer::singleShot(0, [] { SetUpGame(3, kRosterNetwork, kRosterLocal, kRosterNetwork, 1); });
    return "ok";
}

// "game": who plays and what the new-game choices left: "<White's type> <Black's type>" (-1 for
// a missing player), then '|'-separated White's name, Black's name, the opponent's name, the
// opponent file field, "profile <flag>" and "clock <mode> <White's start> <increment>" (seconds).
std::string GameText(const std::string&) {
    const CChessApp& app = TheApp();
    const ChessClock& clock = TheClock();
    return std::to_string(app.m_pWhite ? app.m_pWhite->GetType() : -1) + " " +
           std::to_string(app.m_pBlack ? app.m_pBlack->GetType() : -1) + "|" + app.m_whiteName +
           "|" + app.m_blackName + "|" + app.m_opponentName + "|" + ChosenOpponentName() +
           "|profile " + std::to_string(int(app.m_profileGame)) + "|clock " +
           std::to_string(clock.GetMode()) + " " +
           std::to_string(clock.GetWhiteStart().GetTotalSeconds()) + " " +
           std::to_string(clock.GetIncrement().GetTotalSeconds());
}

}  // namespace

// "profile": the current profile: "<name> <extension> <games> <rating> <opponent rating>", or
// "none".
std::string ProfileText(const std::string&) {
    const CChessApp& app = TheApp();
    const PlayerHistory* history = app.m_pHistory;
    if (!history)
        return "none";
    return std::string(app.m_userName) + " " + app.m_profileExtension + " " +
           std::to_string(history->GetGameCount()) + " " +
           std::to_string(history->GetCurrentRating()) + " " +
           std::to_string(history->CurrentOpponentRating());
}

void RegisterProgramAutomation() {
    win::RegisterAutomationCommand("netgame", NetGame);
    win::RegisterAutomationCommand("chat", ChatLines);
    win::RegisterAutomationCommand("chatsend", ChatSend);
    win::RegisterAutomationCommand("jump", JumpToPly);
    win::RegisterAutomationCommand("setplayer", SetPlayer);
    win::RegisterAutomationCommand("stamps", LineStamps);
    win::RegisterAutomationCommand("startgame", StartGame);
    win::RegisterAutomationCommand("comment", LineComment);
    win::RegisterAutomationCommand("review", ReviewMessages);
    win::RegisterAutomationCommand("status", StatusText);
    win::RegisterAutomationCommand("line", LineText);
    win::RegisterAutomationCommand("profile", ProfileText);
    win::RegisterAutomationCommand("frame", ViewFrameRect);
    win::RegisterAutomationCommand("game", GameText);
    win::RegisterAutomationCommand("board", BoardText);
    win::RegisterAutomationCommand("boardset", BoardSetText);
    win::RegisterAutomationCommand("square", SquarePoint);
    RegisterClockViewAutomation();
    win::RegisterAutomationCommand("grabboard", GrabBoard);
    win::RegisterAutomationCommand("grabview", GrabView);
    win::RegisterAutomationCommand("boardtitle", BoardTitle);
    win::RegisterAutomationCommand("boardtitles", BoardTitles);
    RegisterCapturesAutomation();
    RegisterVarListAutomation();
    RegisterMoveListAutomation();
    RegisterIntroAutomation();
}
