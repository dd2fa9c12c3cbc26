// The engine driver on the real staged engine programs: the start-up in every mode, moves and
// their verdicts, searches, take-back, set-up positions, PGN, status lines, shutdown, a killed
// engine and failed starts. Each engine runs in a private install folder; afterwards no engine
// or companion process may be left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/real_resources.h"
#include "core/board.h"
#include "core/engine.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"
#include "platform/win/window.h"
#include "support/engine_support.h"
#include "support/fake_engine.h"

namespace {

// Goes into the engine settings and reappears in the expected window titles, such as
// "KestrixDriverTest e1".
constexpr const char* kFrameClass = "KestrixDriverTest";
constexpr long long kWaitMs = 10000;  // generous bound for replies the tests wait for

// A steady clock, so changes to the system time cannot stretch or cut a wait. The values are good
// for differences, not as dates.
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A board from a FEN placement ("4k3/P7/8/8/8/8/8/4K3").
Board BoardFromPlacement(const std::string& placement) {
    // Row 0 is the eighth rank, as in FEN. In "4k3/P7" the 4 moves col to 4, the black king lands
    // on index 4, the slash starts row 1, and the white pawn lands on index 8.
    Board b = EmptyBoard();
    int row = 0, col = 0;
    for (char c : placement) {
        if (c == '/') {
            ++row;
            col = 0;
        } else if (c >= '1' && c <= '8') {
            col += c - '0';
        } else {
            // The position in this string is the kind index given to PieceFromIndex, from p = 0 to
            // n = 5, so its order must match that function. The input may hold only these letters
            // in either case, digits 1 to 8 and slashes.
            const char* kinds = "prbqkn";
            int kind = int(std::strchr(kinds, std::tolower(c)) - kinds);
            b[row * 8 + col++] = std::int8_t(PieceFromIndex(std::islower(c) != 0, kind));
        }
    }
    return b;
}

// The line after the first line (the status line of a HUM reply).
std::string SecondLine(const std::string& reply) {
    // For "HUM e2-e4\nabc\n" a is 9 and b is 13, so three characters from index 10 are returned. A
    // second line without a line end runs to the end of the text, and a reply of one line gives an
    // empty string.
    size_t a = reply.find('\n');
    if (a == std::string::npos)
        return {};
    size_t b = reply.find('\n', a + 1);
    return reply.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

// Global because the message handler is a plain function; SetUp clears it for each test.
std::string shownMessages;
void RecordMessage(const char* text) {
    shownMessages += std::string(text) + "\n";
}

// Tests create their engines as locals, so those are destroyed before TearDown looks for left-over
// processes. The helpers follow the pipe protocol: Play sends a move and Await collects its
// verdict, SetUpPosition loads a position, and NodeFromHum turns a reply into a MoveRecord.
class EngineDriverProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("KESTRIX_RUNTIME_DIR", (run.Path() + "/run").c_str(), 1);
        LinkStagedPrograms(install.Path());
        EngineSettings s;
        s.installFolder = install.Path();
        s.mainWindowClass = kFrameClass;
        s.physicalMemory = 0x40000000;
        // The settings are shared by the class and must be in place before an engine is
        // constructed. A test that changes them needs no clean-up, since the next SetUp sets them
        // again.
        Engine::SetSettings(s);
        shownMessages.clear();
        core::SetMessageHandler(&RecordMessage);
    }
    void TearDown() override {
        core::SetMessageHandler(nullptr);
        // Allows processes up to three seconds to go away, and names those that remain.
        EXPECT_TRUE(NoChildLeft(3000)) << "left running: " << ChildProcesses();
        ::unsetenv("KESTRIX_RUNTIME_DIR");
    }

    // The move as the players give it; the verdict's reply (HUM taken off the pipe, or the
    // buffer holding "Illegal" or "Promote").
    static std::string Play(Engine& e, const char* move) {
        // Clears earlier output first, so that an old HUM cannot pass for the answer to this move.
        // The move itself is sent without a line end, unlike the commands.
        e.Drain();
        e.WriteRaw(move);
        return Await(e, "HUM");
    }
    static std::string Await(Engine& e, const char* word) {
        const long long until = NowMs() + kWaitMs;
        for (;;) {
            // Read before Peek on purpose: if the engine ends between the two, its last output is
            // still examined and the loop goes round once more. Testing for the end after Peek
            // could lose a final reply.
            bool ended = e.HasEnded();
            e.Peek();
            // Drops text that stands in front of the word, so the reply starts with it.
            if (e.HasTextAfterStart(word))
                e.ReadUpTo(word);
            if (int n = e.FindReply(word)) {
                // FindReply also reports replies that lack the word, such as "Illegal" when HUM is
                // awaited. Those stay in the pipe, and the caller drains them before sending more.
                if (std::strstr(e.GetReply(), word))
                    e.ReadBytes(n);
                return e.GetReply();
            }
            // The text matches none of the expected replies, so a silent or dead engine fails the
            // caller's check instead of hanging the test.
            if (ended || NowMs() > until)
                return "<no reply>";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The set-up sequence: "n" to its prompt, then "{" and the answer 300 ms after "VRAK SAYS".
    std::string SetUpPosition(Engine& e, const std::string& placement, char side) {
        // The file holds a single record and is replaced on each call, so the engine has the new
        // position to read when "{" is sent.
        install.Write("zuzuza.epd", "d8 v2 " + placement + " " + side + " kqKQ - ; id mv 1;");
        e.Drain();
        e.WriteRaw("n\r\n");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(e.ReadUntilChar(')', kWaitMs));
        e.WriteRaw("{\r\n");
        const long long until = NowMs() + kWaitMs;
        // Peek comes first in the condition: it refreshes the buffer, and with nothing waiting the
        // text is not looked at.
        while (e.Peek() == 0 || !std::strstr(e.GetReply(), "VRAK SAYS")) {
            if (NowMs() > until)
                return "<no reply>";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // "VRAK SAYS" is only the start of the answer. The pause lets the rest arrive, and the
        // second Peek brings it into the buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        e.Peek();
        // Copied before Drain, which throws the output away.
        std::string answer = e.GetReply();
        e.Drain();
        return answer;
    }
    // A node for `move` from its HUM reply, as the players build one: the position from the
    // move line, the flags from the status line.
    static MoveRecord NodeFromHum(const char* move, const std::string& reply, const Board& before) {
        // The move is applied to a record that holds the position before it, so `before` must be
        // the board on which the engine judged the move.
        MoveRecord previous{}, node{};
        previous.Init(before);
        std::string moveLine = reply.substr(0, reply.find('\n'));
        EXPECT_TRUE(node.InitFromReply(move, moveLine.c_str(), previous)) << reply;
        // Puts the five characters of the move, such as "e2-e4", in front of the status line, the
        // form in which ParseStatus receives it here.
        std::string line = std::string(FindReplyMove(reply.c_str()), 5) + " " + SecondLine(reply);
        node.ParseStatus(line.c_str(), before);
        return node;
    }

    // As members they outlive TearDown, so the folders are still there while the engines shut
    // down.
    TempFolder install, run;
};

TEST_F(EngineDriverProcess, StartsInEveryModeAndQuitsWithinTheLimit) {
    struct Row {
        const char* name;
        bool king;
        int mode;
        bool replies;  // answers an accepted move with its own
    } rows[] = {
        {"king in mode 1 (no reply)", true, 1, false},
        {"king in mode 3", true, 3, true},
        {"queen in mode 2 (no reply)", false, 2, false},
        {"queen in mode 4", false, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Instance numbers go on from the current count, and the number is also part of the window
        // title, so both expectations derive from this value.
        int before = Engine::InstanceCount();
        // Held by pointer so that destruction can be started and timed at a chosen point.
        std::unique_ptr<Engine> e;
        if (r.king)
            e = std::make_unique<KingEngine>(r.mode);
        else
            e = std::make_unique<QueenEngine>(r.mode);
        ASSERT_TRUE(e->IsStarted()) << shownMessages;
        EXPECT_EQ(e->GetMode(), r.mode);
        EXPECT_EQ(e->GetInstanceNumber(), before + 1);
        std::string title = std::string(kFrameClass) + " e" + std::to_string(before + 1);
        EXPECT_TRUE(FindWindow("Tavrel", title.c_str()));

        e->SendCommand("ld2");
        EXPECT_NE(Play(*e, "e2e4").find("HUM e2-e4"), std::string::npos);
        if (r.replies) {
            EXPECT_NE(Await(*e, "COMP").find("COMP"), std::string::npos);
        } else {
            // Silence can only be shown by waiting: an engine that wrongly answered would have 700
            // ms to write COMP.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            e->Peek();
            EXPECT_EQ(std::strstr(e->GetReply(), "COMP"), nullptr) << e->GetReply();
        }

        const long long start = NowMs();
        e.reset();
        // Destruction that takes less than the quit limit means the engine left by itself.
        EXPECT_LT(NowMs() - start, long(kEngineQuitMs)) << "the engine had to be killed";
        // The window found after the start must be gone as well, or the next row could find an old
        // one.
        EXPECT_FALSE(FindWindow("Tavrel", title.c_str()));
    }
    EXPECT_EQ(shownMessages, "");
}

TEST_F(EngineDriverProcess, LegalIllegalAndPromotionMoves) {
    // Mode 2 gives no replies, so the test plays both sides.
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    const std::string placement = "4k3/P7/8/8/8/8/8/4K3";
    ASSERT_NE(SetUpPosition(e, placement, 'w').find("Pred"), std::string::npos);

    // The refused move must leave the game as it was, since White moves again on the next line.
    EXPECT_EQ(Play(e, "e1e3").rfind("Illegal", 0), 0u);
    std::string reply = Play(e, "a7a8");
    EXPECT_NE(reply.find("Promote"), std::string::npos);
    // Takes the "Promote" question out of the pipe; otherwise the next Await would find it again
    // instead of the HUM reply.
    e.Drain();
    e.WriteRaw("q");
    reply = Await(e, "HUM");
    ASSERT_EQ(reply.rfind("HUM", 0), 0u) << reply;
    MoveRecord node = NodeFromHum("a7a8", reply, BoardFromPlacement(placement));
    EXPECT_TRUE(node.GetFlags() & kFlagPromotion);
    EXPECT_TRUE(node.GetFlags() & kFlagCheck) << reply;  // the new queen checks e8
    // The record must show the queen and not the pawn that was moved.
    EXPECT_EQ(node.board[SquareIndex('a', '8')], kWhiteQueen);

    // Black's move is accepted only if the engine carried out the promotion. The queen on a8 holds
    // the eighth rank, and d7 is a free square for the king.
    reply = Play(e, "e8d7");
    EXPECT_EQ(reply.rfind("HUM e8-d7", 0), 0u) << reply;
    EXPECT_EQ(NodeFromHum("e8d7", reply, node.board).board[SquareIndex('d', '7')], kBlackKing);
}

TEST_F(EngineDriverProcess, GoPlaysAMoveWithItsScoreLine) {
    QueenEngine e;
    ASSERT_TRUE(e.IsStarted());
    e.SendCommand("ld3");
    e.Drain();
    e.WriteRaw("g\r\n");
    std::string reply = Await(e, "COMP");
    ASSERT_EQ(reply.rfind("COMP", 0), 0u) << reply;
    char move[5];
    ASSERT_TRUE(ReadReplyMove(reply.c_str(), move));
    std::string scoreLine = SecondLine(reply);
    // Starts outside the limit checked below, so a score that was never written cannot pass.
    float score = 100;
    char pv[128];
    ASSERT_TRUE(ParseScoreLine(scoreLine.c_str(), &score, pv)) << reply;
    EXPECT_LT(std::abs(score), 5.0f);
    // The line of play in the score must begin with the move that was announced.
    EXPECT_EQ(std::string(pv, 4), move);
    MoveRecord root{}, node{};
    root.Init(StartingBoard());
    EXPECT_TRUE(node.InitFromReply(move, reply.c_str(), root));
    // For a reply of g1f3, the piece on f3 must be the one that stood on g1 before the move.
    EXPECT_EQ(node.board[SquareIndex(move[2], move[3])], root.board[SquareIndex(move[0], move[1])]);
}

// The calls for alternatives run searches on the engine's own game. Besides their results, the
// test checks that the game is afterwards still at the starting position and in no-reply mode.
TEST_F(EngineDriverProcess, AlternativesLeaveTheEngineGameAsItWas) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    e.SendCommand("ld3");
    MoveRecord node{};
    // Five bytes: the four characters of the move and the terminating zero.
    std::memcpy(node.moveText, "a2a3", 5);
    e.GetAlternatives(&node);
    // Copied into a string because ClearAlternatives below empties the entry it comes from.
    std::string best = e.Alternative(0).move;
    ASSERT_EQ(best.size(), 4u);
    EXPECT_NE(best, "a2a3");

    std::memcpy(node.moveText, best.c_str(), 5);
    e.ClearAlternatives();
    // Rank 0 stands for the best move, so feeding the best move back must give 0, with a different
    // move in the second entry.
    EXPECT_EQ(e.RankMove(&node), 0);
    EXPECT_EQ(e.Alternative(0).move, best);
    EXPECT_EQ(std::strlen(e.Alternative(1).move), 4u);
    EXPECT_NE(e.Alternative(1).move, best);
    EXPECT_NE(e.Alternative(1).pv[0], '\0');

    // Back at the start, in no-reply mode: the next move is White's and gets no answer.
    EXPECT_EQ(Play(e, "e2e4").rfind("HUM e2-e4", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e.Peek();
    EXPECT_EQ(std::strstr(e.GetReply(), "COMP"), nullptr);

    // One legal move only: "m" has no second choice.
    ASSERT_NE(SetUpPosition(e, "7k/8/8/8/8/8/6q1/7K", 'w').find("Pred"), std::string::npos);
    // The queen on g2 checks the king and is undefended. It also covers g1 and h2, so taking it is
    // the one legal move and the second entry must stay empty.
    std::memcpy(node.moveText, "h1g2", 5);
    e.ClearAlternatives();
    EXPECT_EQ(e.RankMove(&node), 0);
    EXPECT_STREQ(e.Alternative(1).move, "");
}

TEST_F(EngineDriverProcess, TakeBackDumpsTheBoard) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    Play(e, "e2e4");
    Play(e, "e7e5");
    e.Drain();
    e.WriteRaw("t\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long long until = NowMs() + kWaitMs;
    // Polls until the dump has come far enough to contain "HH"; the ASSERT in the loop ends the
    // test at the time limit.
    while (e.Peek() == 0 || !std::strstr(e.GetReply(), "HH")) {
        ASSERT_LT(NowMs(), until);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Drops output in front of TAKBAK, so the first line end found next belongs to that line and
    // the board starts right after it.
    if (e.HasTextAfterStart("TAKBAK"))
        e.ReadUpTo("TAKBAK");
    const char* dump = std::strchr(e.GetReply(), '\n');
    ASSERT_TRUE(dump);
    Board shown;
    ASSERT_TRUE(ParseTextBoard(shown, dump + 1));
    // After e2e4 and e7e5, one take-back undoes Black's move alone: White's pawn stays on e4 and
    // Black's is back on e7.
    Board expected = StartingBoard();
    expected[SquareIndex('e', '4')] = kWhitePawn;
    expected[SquareIndex('e', '2')] = kEmpty;
    EXPECT_EQ(shown, expected) << e.GetReply();
}

// All rows go through one engine, so a refused position must not prevent the next one from being
// loaded.
TEST_F(EngineDriverProcess, PositionsFromThePositionFile) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    struct Row {
        const char* placement;
        const char* answer;
    } rows[] = {
        {"4k3/8/8/8/8/8/8/4K3", "INS MAT"},
        {"8/8/8/8/8/8/8/4K3", "Refused"},  // no black king
        {"4k3/8/8/8/8/8/8/4K2R", "Pred"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.placement);
        std::string answer = SetUpPosition(e, r.placement, 'w');
        EXPECT_NE(answer.find(r.answer), std::string::npos) << answer;
        // Shows that the engine found a record each time, and did not reach the end of the file.
        EXPECT_EQ(answer.find("No more positions"), std::string::npos);
    }
    // The last position is the engine's game now; castling is there for the rook that can.
    std::string reply = Play(e, "e1g1");
    // Castling is entered as the king's two-square move. The engine can accept it only with the
    // rook on h1 and the right to castle from the last row.
    EXPECT_EQ(reply.rfind("HUM", 0), 0u) << reply;
}

TEST_F(EngineDriverProcess, PgnOutAndBackIn) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    // Three half-moves leave Black to move, which the last check relies on.
    for (const char* m : {"e2e4", "e7e5", "g1f3"})
        ASSERT_EQ(Play(e, m).rfind("HUM", 0), 0u);
    e.SendCommand(">tempold.tmp");
    std::string pgn = install.Read("tempold.tmp");
    // The first export is searched for short notation; the one made after reading the game back is
    // searched for moves like e2e4 and for "::".
    EXPECT_NE(pgn.find("1. e4 e5 2. Nf3"), std::string::npos) << pgn;

    e.Drain();
    // A new game wipes the moves from the engine, so what the second export contains must come
    // from the file.
    e.WriteRaw("n\r\n");
    ASSERT_TRUE(e.ReadUntilChar(')', kWaitMs));
    e.SendCommand("<tempold.tmp");
    e.SendCommand(">tempnew.tmp");
    std::string moves = install.Read("tempnew.tmp");
    EXPECT_NE(moves.find("e2e4"), std::string::npos) << moves;
    EXPECT_NE(moves.find("g1f3"), std::string::npos) << moves;
    EXPECT_NE(moves.find("::"), std::string::npos) << moves;
    // The move is legal only with Black to move, so a bare starting position would refuse it.
    EXPECT_EQ(Play(e, "b8c6").rfind("HUM", 0), 0u);  // Black to move: the game came back
}

// Each row loads a position one move before the end. The rook mates on a8, the queen on g6 takes
// the last squares from the king without giving check, and the capture on b1 leaves two bare
// kings.
TEST_F(EngineDriverProcess, GameEndsInTheStatusLine) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    struct Row {
        const char* name;
        const char* placement;
        const char* move;
        std::uint16_t flag;
    } rows[] = {
        {"mate", "6k1/5ppp/8/8/8/8/8/R5K1", "a1a8", kFlagMate},
        {"stalemate", "7k/8/8/6Q1/8/8/8/K7", "g5g6", kFlagStalemate},
        {"insufficient material", "k7/8/8/8/8/8/8/Kr6", "a1b1", kFlagInsufficient},
        // The fifty-move draw takes a hundred plies from a position file (the engine's "<"
        // replays only games from the start): the engine's own tests play them.
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(SetUpPosition(e, r.placement, 'w').find("Pred"), std::string::npos);
        std::string reply = Play(e, r.move);
        ASSERT_EQ(reply.rfind("HUM", 0), 0u) << reply;
        MoveRecord node = NodeFromHum(r.move, reply, BoardFromPlacement(r.placement));
        // The mask keeps the game-over bits and the check bit, so any such bit beyond the row's
        // own flag is a failure too.
        EXPECT_EQ(node.GetFlags() & (kGameOverMask | kFlagCheck), r.flag) << reply;
    }
}

TEST_F(EngineDriverProcess, MeasureSpeedGetsTheBenchmarkFigure) {
    QueenEngine e(2);
    ASSERT_TRUE(e.IsStarted());
    ASSERT_TRUE(e.MeasureSpeed());
    // A loose lower limit that shows a figure was read, not how fast the machine is.
    EXPECT_GE(e.GetNodesPerSecond(), 10000);
    // Still in no-reply mode afterwards, with a new game.
    EXPECT_EQ(Play(e, "d2d4").rfind("HUM d2-d4", 0), 0u);
}

// The first block kills an idle engine and then uses it; the second kills one in the middle of a
// search. In both cases the calls must come back well before the ordinary reply limit.
TEST_F(EngineDriverProcess, KilledEngineIsNoticedWithoutHanging) {
    {
        QueenEngine e;
        ASSERT_TRUE(e.IsStarted());
        ASSERT_EQ(::kill(pid_t(e.GetProcessId()), SIGKILL), 0);
        const long long start = NowMs();
        e.Drain();
        // Written to a process that has already been killed: neither this nor the wait after it
        // may block.
        e.WriteRaw("e2e4");
        EXPECT_EQ(e.WaitForWord("HUM"), kEngineGone);
        EXPECT_TRUE(e.HasEnded());
        EXPECT_FALSE(e.SendCommandAwait("r", ')'));
        EXPECT_LT(NowMs() - start, 3000);
    }
    // Placed after the block, so the engine object has already been destroyed.
    EXPECT_TRUE(NoChildLeft(3000)) << ChildProcesses();
    {
        QueenEngine e(2);
        ASSERT_TRUE(e.IsStarted());
        e.SendCommand("lu10");
        // Search keeps this thread busy, so another one has to do the killing. It holds its own
        // copy of the process id and does not touch the engine object.
        std::thread killer([pid = pid_t(e.GetProcessId())] {
            // Gives the search time to begin, so the kill arrives while a reply is being awaited.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGKILL);
        });
        EngineMove found;
        const long long start = NowMs();
        EXPECT_THROW(e.Search("g\r\n", found), EngineEscape);
        EXPECT_LT(NowMs() - start, 3000);
        // A std::thread that is destroyed without being joined ends the whole program.
        killer.join();
        EXPECT_TRUE(e.HasEnded());
    }
}

// Two ways to fail: a folder without any programs, and an engine that starts but ends before its
// prompt. Both must show the start-failed text and leave no process behind.
TEST_F(EngineDriverProcess, FailedStartsLeaveNothingRunning) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    const std::string startFailed = resources.Text(kTextEngineStartFailed);
    // An empty text would be found in any message, and the checks below would prove nothing.
    ASSERT_FALSE(startFailed.empty());
    TempFolder empty;
    // Starts from the fixture's settings, so the install folder is the one value that changes.
    EngineSettings s = Engine::Settings();
    s.installFolder = empty.Path();
    Engine::SetSettings(s);
    {
        QueenEngine e;
        EXPECT_FALSE(e.IsStarted());
        EXPECT_NE(shownMessages.find(startFailed), std::string::npos) << shownMessages;
    }
    EXPECT_TRUE(NoChildLeft(3000)) << ChildProcesses();

    // A loader that finds an engine which dies before its prompt; the companion was started.
    TempFolder broken;
    std::filesystem::copy_file(StagedInstallFolder() + "/run386", broken.Path() + "/run386");
    std::filesystem::create_symlink(StagedInstallFolder() + "/tavrel", broken.Path() + "/tavrel");
    // Prints a line that is not a prompt and exits, so the driver has to notice the end of the
    // process while it waits.
    broken.Write("king", "#!/bin/sh\necho starting\nexit 3\n");
    ::chmod((broken.Path() + "/king").c_str(), 0755);
    s.installFolder = broken.Path();
    Engine::SetSettings(s);
    // Without this, the message from the first failed start would satisfy the second check.
    shownMessages.clear();
    const long long start = NowMs();
    {
        // The broken program is named king, so the king engine is the one that runs it.
        KingEngine e(1);
        EXPECT_FALSE(e.IsStarted());
        EXPECT_TRUE(e.HasEnded());
    }
    EXPECT_LT(NowMs() - start, 5000);
    EXPECT_NE(shownMessages.find(startFailed), std::string::npos) << shownMessages;
    EXPECT_TRUE(NoChildLeft(3000)) << ChildProcesses();
}

// ---- Engines that misbehave (a fake engine program) -------------------------------------------

// Waits until the engine's output shows `bytes` waiting (or more), and, when asked, its end.
bool WaitForOutput(Engine& e, int bytes, bool ended) {
    const long long until = NowMs() + kWaitMs;
    // Waits while either condition is unmet: too few bytes, or an end that was asked for and has
    // not come. Peek leaves the bytes in the pipe, so the caller still finds them.
    while (e.Peek() < bytes || (ended && !e.HasEnded())) {
        if (NowMs() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Read as a C string, this output looks empty although ten bytes are waiting. A drain that judged
// by the text could stop too early or loop without end, so both drains are tried, with the engine
// running and ended.
TEST_F(EngineDriverProcess, DrainsTakeOutputThatBeginsWithAZeroByte) {
    // The length is given because the literal starts with a zero byte: one for that and nine for
    // "left over".
    const std::string leftOver("\0left over", 10);
    struct Row {
        const char* name;
        bool ends;  // the engine ends after writing
        bool drainOutput;
    } rows[] = {
        {"Drain, engine still running", false, false},
        {"Drain, engine ended", true, false},
        {"DrainOutput, engine still running", false, true},
        {"DrainOutput, engine ended", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Installed again for each row, before the engine is constructed, because whether the
        // program ends is part of its script.
        InstallFakeEngine(install.Path(), "queen", {{"x", leftOver, 1, r.ends}});
        QueenEngine e;
        ASSERT_TRUE(e.IsStarted()) << shownMessages;
        e.WriteRaw("x\r\n");
        // All the output must be waiting first; a drain of an empty pipe would pass without
        // proving anything.
        ASSERT_TRUE(WaitForOutput(e, int(leftOver.size()), r.ends));
        {
            // Covers the drain alone, so time spent on starting the engine does not count towards
            // the limit.
            HangGuard guard(kWaitMs, r.name);
            if (r.drainOutput)
                e.DrainOutput();
            else
                e.Drain();
        }
        EXPECT_EQ(e.Peek(), 0) << "output was left waiting";
    }
}

TEST_F(EngineDriverProcess, PeekHoldsOnlyWhatItCopiedWhileTheEngineWrites) {
    // An earlier reply fills the buffer; then the engine writes a long reply in small pieces
    // while it is peeked at. Every peek must hold the new reply's bytes only.
    const int kOld = 16000, kPiece = 16, kPieces = 1000;
    // Both replies come to 16000 bytes, the second as 1000 pieces of 16. Until the last piece
    // arrives, old Z bytes lie behind the new text in the buffer and show up if a peek does not
    // end its text properly.
    InstallFakeEngine(install.Path(), "queen",
                      {{"old", std::string(kOld, 'Z')}, {"go", std::string(kPiece, 'a'), kPieces}});
    QueenEngine e;
    ASSERT_TRUE(e.IsStarted()) << shownMessages;
    e.WriteRaw("old\r\n");
    ASSERT_TRUE(WaitForOutput(e, kOld, false));
    // Takes the old reply off the pipe, so any Z seen later comes from the buffer and not from the
    // engine.
    e.ReadBytes(kOld);
    e.WriteRaw("go\r\n");
    int peeks = 0, wrong = 0, n = 0;
    std::string firstWrong;
    const long long until = NowMs() + kWaitMs;
    // Peek does not consume, so n grows from call to call until the whole reply is waiting.
    while (n < kPiece * kPieces && NowMs() < until) {
        n = e.Peek();
        ++peeks;
        const std::string shown(e.GetReply());
        // A peek that returns 48 must show exactly 48 times 'a'. A longer text means old bytes
        // behind the copy, and a shorter one a zero within it.
        if (int(shown.size()) != n || shown.find_first_not_of('a') != std::string::npos) {
            // The increment comes after the test, so the sample is taken from the first wrong peek
            // alone.
            if (!wrong++)
                firstWrong = shown.substr(0, 64) + "...";
        }
    }
    // Without this, a run that timed out after a few correct peeks would pass.
    EXPECT_EQ(n, kPiece * kPieces);
    EXPECT_EQ(wrong, 0) << wrong << " of " << peeks << " peeks, first: " << firstWrong;
}

}  // namespace
