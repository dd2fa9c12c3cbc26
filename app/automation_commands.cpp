// The program's own automation commands (see platform/afx/automation.h): what an end-to-end test
// reads off the screen as a person would: the status bar, the pieces standing on the board, where
// a square lies in the board window, the board window's title, a picture of the board window,
// and the moves on the line with the side to move.
#include "app/automation_commands.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "frames/main_frame.h"
#include "frames/move_list_view.h"
#include "platform/afx/automation.h"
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

// "square e2": the client point at the middle of the square ("x y"), found through the
// geometry's own point-to-square mapping so it holds for every board layout.
std::string SquarePoint(const std::string& arg) {
    CChessBdView* view = TheBoardView();
    if (!view || !view->GetGeometry() || arg.size() != 2)
        return "error";
    BoardGeometry* geometry = view->GetGeometry();
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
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

// "game takeback", "game twoplayer", "game jump <ply>" and "game setplayer <side> <roster
// code>": the game operations that the main frame's take-back and two-player commands, a jump to
// a move of the line and the opponent choice start. They run after the answer, as a menu command
// would, since they wait for the game thread.
std::string GameOperation(const std::string& what) {
    int side = -1, code = -1;
    if (what.rfind("jump ", 0) == 0) {
        const int ply = std::atoi(what.c_str() + 5);
        if (ply < 0 || ply >= TheApp().m_trees.Line().line.Count())
            return "error";
        QTimer::singleShot(0, [ply] {
            if (MoveRecord* node = GetLineNode(ply))
                JumpToNode(node);
        });
    } else if (what == "takeback")
        QTimer::singleShot(0, [] { PostGameCommand(kCmdTakeBack); });
    else if (what == "twoplayer")
        QTimer::singleShot(0, [] { StartTwoPlayerGame(); });
    else if (std::sscanf(what.c_str(), "setplayer %d %d", &side, &code) == 2 && side >= 0 &&
             side <= 1 && code >= 0)
        QTimer::singleShot(0, [side, code] { PostSetPlayer(side, code); });
    else
        return "error";
    return "ok";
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

}  // namespace

void RegisterProgramAutomation() {
    win::RegisterAutomationCommand("game", GameOperation);
    win::RegisterAutomationCommand("stamps", LineStamps);
    win::RegisterAutomationCommand("status", StatusText);
    win::RegisterAutomationCommand("line", LineText);
    win::RegisterAutomationCommand("board", BoardText);
    win::RegisterAutomationCommand("square", SquarePoint);
    win::RegisterAutomationCommand("grabboard", GrabBoard);
    win::RegisterAutomationCommand("boardtitle", BoardTitle);
    RegisterMoveListAutomation();
}
