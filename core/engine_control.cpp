// Engine control from the game thread: the engine's mode for each kind of game, new games,
// set-up positions and take-backs with their board check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace {

CChessApp& App() {
    return TheApp();
}
Engine*& Main() {
    return App().m_pEngine;
}
NodeLine& Line() {
    return App().m_trees.Line().line;
}

void NewGameInEngine(Engine* e) {
    e->Drain();
    e->WriteRaw("n\r\n");
    e->ReadUntilChar(')');
}

void ModeLines(Engine* e) {
    e->SendCommand("c");
    e->SendCommand("c");
    e->SendCommand("v0");
    e->SendCommand("p1");
}

void NewMain(Engine* e) {
    App().DeleteEngine(Main());
    Main() = e;
}

// An engine that cannot be started leaves the program nothing to play or check moves with, and
// the program ends, as it does when the start-up engine fails. The game tree is written first,
// so nothing of the game is lost; its start has said why, and `failText` says what that means.
template <class Kind>
Engine* StartEngine(int mode, unsigned int failText) {
    Engine* e = new Kind(mode);
    if (e->IsStarted())
        return e;
    delete e;
    if (App().m_trees.IsTreeMapped() && !App().m_trees.WriteTreeFile())
        win::DebugPrintf("Could not write the game tree to %s", App().m_trees.TreeName().c_str());
    core::ShowMessage(core::ResourceText(failText).c_str());
    // The abnormal end: the other threads are still running, so no clean-up runs here. The
    // engines left end when their input closes with the process.
    std::fflush(nullptr);
    std::_Exit(1);
}
Engine* StartQueen(int mode) {
    return StartEngine<QueenEngine>(mode, kTextQueenEngineFailed);
}
Engine* StartKing(int mode) {
    return StartEngine<KingEngine>(mode, kTextKingEngineFailed);
}

bool IsBlackLocal() {
    return App().m_pBlack && App().m_pBlack->GetType() == kTypeLocal;
}
bool IsWhiteLocal() {
    return App().m_pWhite && App().m_pWhite->GetType() == kTypeLocal;
}

// Writes a move raw and waits for the verdict, answering a promotion with `promotion`.
void ReplayRaw(Engine* e, const char* text, char promotion) {
    e->Drain();
    char move[5] = {};
    std::memcpy(move, text, 4);
    e->WriteRaw(move);
    for (;;) {
        const bool ended = e->HasEnded();
        Sleep(100);
        e->Peek();
        if (std::strstr(e->GetReply(), "Promote")) {
            e->Drain();
            const char letter[2] = {promotion ? promotion : 'q', 0};
            e->WriteRaw(letter);
            continue;
        }
        if (int n = e->FindReply("HUM")) {
            if (std::strstr(e->GetReply(), "HUM"))
                e->ReadBytes(n);
            return;
        }
        if (ended)
            return;
    }
}

}  // namespace

// "{" until the engine has read the position file; the answer 300 ms after "VRAK SAYS".
std::string LoadPositionFile(Engine* e) {
    e->WriteRaw("{\r\n");
    while (e->Peek() == 0 && !e->HasEnded())
        Sleep(100);
    while (!std::strstr(e->GetReply(), "VRAK SAYS") && !e->HasEnded()) {
        if (std::strstr(e->GetReply(), "No more positions")) {
            e->Drain();
            e->WriteRaw("{\r\n");
        }
        Sleep(100);
        e->Peek();
    }
    Sleep(300);
    e->Peek();
    std::string answer = e->GetReply();
    e->Drain();
    return answer;
}

// ---- Modes --------------------------------------------------------------------------------------

void StartHumanEngine() {
    Engine* e = Main();
    if (!e) {
        Main() = StartQueen(4);
        ResetEngine();
        return;
    }
    switch (e->GetMode()) {
        case 2: {
            e->SendCommand("v1");
            e->SendCommand("p1");
            const int side = GetSideToMove();
            const bool engineWhite = !(App().m_pBlack && App().m_pBlack->GetType() == kTypeEngine);
            // The engine leaves no-reply at its own turn with "g", otherwise with "r".
            const bool engineToMove = engineWhite ? side == 0 : side == 1;
            if (engineToMove) {
                e->WriteRaw("g\r\n");
            } else {
                e->WriteRaw("r\r\n");
                e->ReadUntilChar(')');
            }
            e->SetMode(4);
            break;
        }
        case 0:
        case 1:
        case 3:
            App().DeleteEngine(Main());
            if (App().m_pAnalysisEngine) {
                StopCommentary();
                Main() = App().m_pAnalysisEngine;
                App().m_pAnalysisEngine = nullptr;
                Main()->SendCommand("v1");
                Main()->SendCommand("p1");
                Main()->SetMode(4);
                Main()->WriteRaw("r\r\n");
            } else {
                Main() = StartQueen(4);
            }
            ResetEngine();
            break;
        default:
            break;
    }
}

void StartAutoEngine() {
    Engine* e = Main();
    if (!e || e->GetMode() == 1 || e->GetMode() == 3) {
        NewMain(StartQueen(4));
        ResetEngine();
    } else if (e->GetMode() == 0) {
        return;
    }
    Main()->WriteRaw("a\r\n");
    Main()->SetMode(0);
}

void StartCharacterEngine() {
    Engine* e = Main();
    if (e && e->GetMode() == 3) {
        e->WriteRaw("r\r\n");
        e->SetMode(1);
    }
    e = Main();
    if (e && e->GetMode() == 1) {
        ResetGameTree();
        ResetEngine();
        ModeLines(e);
        return;
    }
    NewMain(StartKing(1));
    ResetGameTree();
    ResetEngine();
}

void StartRefereeEngine() {
    Engine* e = Main();
    if (!e) {
        Main() = StartQueen(2);
        ResetEngine();
        return;
    }
    switch (e->GetMode()) {
        case 1:
        case 3:
            App().DeleteEngine(Main());
            if (App().m_pAnalysisEngine) {
                StopCommentary();
                Main() = App().m_pAnalysisEngine;
                App().m_pAnalysisEngine = nullptr;
                ModeLines(Main());
            } else {
                Main() = StartQueen(2);
            }
            ResetEngine();
            break;
        case 0:
            e->Drain();
            e->WriteRaw("r\r\n");
            while (!e->ReadUntilText("Pred") && !e->HasEnded()) {
            }
            e->Drain();
            e->SetMode(2);
            ModeLines(e);
            break;
        case 4:
            e->WriteRaw("r\r\n");
            e->Drain();
            e->SetMode(2);
            ModeLines(e);
            break;
        default:
            break;
    }
}

void StartAnalysisEngine() {
    CChessApp& app = App();
    if (app.m_pAnalysisEngine)
        return;
    Engine* e = Main();
    if (e && (e->GetMode() == 1 || e->GetMode() == 3)) {
        app.m_pAnalysisEngine = StartQueen(2);
    } else if (e) {
        if (e->GetMode() != 2) {
            e->WriteRaw("r\r\n");
            e->SetMode(2);
        }
        e->WriteRaw("n\r\n");
        app.m_pAnalysisEngine = e;
        Main() = nullptr;
    } else {
        app.m_pAnalysisEngine = StartQueen(2);
    }
    Engine* a = app.m_pAnalysisEngine;
    a->SendCommand("lu2");
    ModeLines(a);
    if (auto* q = dynamic_cast<QueenEngine*>(a))
        q->MeasureSpeed();
    app.m_publishedLineCount = 0;
    app.m_analysedPly = 0;
}

// ---- New games ----------------------------------------------------------------------------------

void ResetEngine() {
    ResetEngineGame();
    PostNotification(29);
    PostNotification(35);
}

void ResetEngineGame() {
    Line().SetCount(1);
    Engine* e = Main();
    if (e)
        NewGameInEngine(e);
    SetSideToMove(0);  // also sets the first-move flag
    if (!e)
        return;
    if (e->GetMode() == 0)
        e->WriteRaw("a\r\n");
    else if (!IsWhiteLocal() && (e->GetMode() == 4 || e->GetMode() == 3))
        e->WriteRaw("g\r\n");
}

void ResetGameTree() {
    CChessApp& app = App();
    StopCommentary();  // it reads the line and the nodes of the tree that closes
    EnterCriticalSection(&app.m_commandLock);
    app.m_sharedBoard.Reset();
    LeaveCriticalSection(&app.m_commandLock);
    app.m_trees.CloseTree();
    app.m_trees.CreateWorkingTree("unnamed.tre");
}

void StartFromSetUpPosition(int side) {
    CChessApp& app = App();
    StopCommentary();
    app.m_trees.CloseTree();
    app.m_trees.CreateWorkingTree("unnamed.tre");
    Line().SetCount(1);
    // The root keeps its side to move, so that a saved set-up reopens with it.
    if (MoveRecord* root = GetLineNode(0))
        root->rootSide = std::uint16_t(side ? 1 : 0);
    Engine* e = Main();
    if (!e)
        return;
    NewGameInEngine(e);
    SetSideToMove(side);
    const std::string answer = LoadPositionFile(e);
    if (answer.find("INS MAT") != std::string::npos) {
        PostToView(g_hBoardView, UM_SETUP_BEGIN, 0, 1);
    } else if (answer.find("Pred") != std::string::npos) {
        if (!IsTwoHumanGame() && ((side == 1 && IsWhiteLocal()) || (side == 0 && IsBlackLocal())) &&
            (e->GetMode() == 4 || e->GetMode() == 3))
            e->WriteRaw("g\r\n");
    } else {
        PostToView(g_hBoardView, UM_SETUP_BEGIN, 0, 2);
    }
}

// ---- Take-back ----------------------------------------------------------------------------------

bool ParseBoardDump(Board& board, const char* text) {
    const char* dump = text ? std::strchr(text, '\n') : nullptr;
    return dump && ParseTextBoard(board, dump + 1);
}

bool BoardsEqual(const Board& a, const Board& b) {
    return a == b;
}

bool EngineTakeBack(int ply) {
    Engine* e = Main();
    MoveRecord* target = GetLineNode(ply);
    if (!e || !target)
        return false;
    for (int attempt = 0; attempt < 2 && !e->HasEnded(); ++attempt) {
        e->Drain();
        e->WriteRaw("t\r\n");
        Sleep(100);
        // An engine that has ended writes nothing more: what waits is all there will be.
        while (!e->HasEnded() && e->Peek() > 0 && !std::strstr(e->GetReply(), "TAKBAK"))
            Sleep(100);
        e->Peek();
        if (e->HasTextAfterStart("TAKBAK"))
            e->ReadUpTo("TAKBAK");
        while (!e->HasEnded() && e->Peek() > 0 && !std::strstr(e->GetReply(), "HH"))
            Sleep(100);
        e->Peek();
        Board shown;
        if (ParseBoardDump(shown, e->GetReply()) && BoardsEqual(shown, target->board))
            return true;
    }
    return false;
}

void TakeBack() {
    const int count = Line().Count();
    MoveRecord* current = GetCurrentNode();
    if (count <= 1 || !current || current->GetMoveText()[0] == 'r')
        return;
    ToggleSideToMove();
    Engine* e = Main();
    const bool engineWasRunning = e && !e->HasEnded();
    const bool matched = EngineTakeBack(count - 2);
    PostToView(g_hBoardView, UM_TAKE_BACK, WPARAM(count));
    Line().SetCount(count - 1);
    if (e && e->HasEnded()) {
        // Nothing can replay the line into an engine that has gone. Say so once, when it ended
        // during this take-back; the next turn refuses moves or ends the game as usual.
        if (engineWasRunning)
            core::ShowMessage(core::ResourceText(kTextEngineStopped).c_str());
    } else if (!matched) {
        ResyncEngineToLine();  // the engine's game no longer matches: rebuild it from the line
    }
    PostToView(g_hMoveListView, UM_MOVELIST_STATUS);
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
}

bool WritePositionFile(const Board& board, int side) {
    std::string placement;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            const int code = board[row * 8 + col];
            if (code == kEmpty) {
                ++empty;
                continue;
            }
            if (empty)
                placement += char('0' + empty);
            empty = 0;
            const char letter = "prbqkn"[IndexFromPiece(code)];
            placement += IsWhiteCode(code) ? char(letter - 'a' + 'A') : letter;
        }
        if (empty)
            placement += char('0' + empty);
        if (row < 7)
            placement += '/';
    }
    auto at = [&](const char* sq) { return int(board[SquareIndex(sq[0], sq[1])]); };
    std::string castling;
    if (at("e1") == kWhiteKing && at("h1") == kWhiteRook)
        castling += 'K';
    if (at("e1") == kWhiteKing && at("a1") == kWhiteRook)
        castling += 'Q';
    if (at("e8") == kBlackKing && at("h8") == kBlackRook)
        castling += 'k';
    if (at("e8") == kBlackKing && at("a8") == kBlackRook)
        castling += 'q';
    if (castling.empty())
        castling.push_back('-');  // push_back: GCC 12 warns (falsely) on assigning here
    std::string text = "d8 v2 ";
    text += placement;
    text += side ? " b " : " w ";
    text += castling;
    text += " - ; id mv 1;";
    const std::string path = win::MapPath(Engine::Settings().installFolder) + "/zuzuza.epd";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

void ResyncEngineToLine() {
    Engine* e = Main();
    MoveRecord* root = GetLineNode(0);
    if (!e || !root)
        return;
    const int mode = e->GetMode();
    const bool answers = mode == 4 || mode == 3;
    NewGameInEngine(e);
    if (answers) {
        e->WriteRaw("r\r\n");  // no replies while the line is replayed
        e->ReadUntilChar(')');
    }
    if (!(root->board == StartingBoard()) || RootSideToMove(*root) == 1) {
        WritePositionFile(root->board, RootSideToMove(*root));
        LoadPositionFile(e);
    }
    for (int i = 1; i < Line().Count(); ++i) {
        MoveRecord* node = GetLineNode(i);
        // A loss on time or a resignation ("rrrr") ends the line and is no move: the engine
        // would never answer it.
        if (node && std::strcmp(node->GetMoveText(), "time") != 0 &&
            std::strcmp(node->GetMoveText(), "rrrr") != 0)
            ReplayRaw(e, node->GetMoveText(), node->GetExtraText()[0]);
    }
    if (answers) {
        e->WriteRaw("r\r\n");
        e->ReadUntilChar(')');
    }
}
