// The engine's text protocol: what `king` and `queen` read on standard input and answer on
// standard output.
//
// Input is a byte stream split on zero bytes. CR, LF and blanks at either end of a token are
// stripped and empty tokens ignored. While a promotion is pending, a one-character token is the
// promotion letter; a token of the form [a-h][1-8][a-h][1-8] is a move; anything else is a
// command. Every processed command is answered by the prompt ')', written at start-up too; a
// reply is written in one write together with its prompt, and ')' never appears inside a
// reply's text. Standard error stays silent unless "p3" asked for progress lines.
//
// Progress lines (standard error, after "p3", one per finished iteration, see ProgressLine):
//   #Pr <score> <nodes> <depth> t<centiseconds> s<nodes per second> <pv>\n
// three characters, then blank-separated: the score from the mover's side in pawns with its
// sign ("+0.25", "-1.50"; "+M3" / "-M2" for a mate in so many moves), the nodes searched, the
// depth, two tokens, and the principal variation in coordinates ("e2e4 e7e5 g1f3"), cut so that
// the whole line with its LF stays within PROGRESS_LINE_MAX bytes (the thinking view reads
// whole lines out of a 384-byte window). Each line goes out in one write; when the reader lets
// the pipe fill up, lines are dropped instead of stalling the search.
//
// Replies:
//   HUM <move line>\n<status>\n)               a move given to the engine was accepted
//   COMP <move line>\n#It ...\n<status>\n)     the engine's own move
//   Illegal\n)                                  a refused move (no other text holds "Illegal")
//   Promote\n)                                  the move needs a promotion letter next
//   No more alt\n)                              "g"/"m" found no (further) move
//   VRAK SAYS\nPred\n)  /  VRAK SAYS\nINS MAT\n)  /  VRAK SAYS\n<reason>\n)   after "{"
//   Pred\n)                                     "r" while playing both sides
//   TAKBAK HH\n<8 rows of 8 three-character cells + LF>)   after "t", always
//   <digits>n/s\n)                              the benchmark's result
// A move line is "e2-e4", with "=Q" for a promotion and "+" for check or "++" for mate. The
// status line is "MATE" or "STALE" alone, else the words that apply of CHECK, DRAW 50, DRAW
// (repetition) and INS (insufficient material), else "White to move" / "Black to move"; it
// never holds "STALEMATE" or "MATERIAL", whose "MATE" the system would read. The "#It" line is
// "#It <depth> <sign> <pawns> t<centiseconds> n<nodes> s<nodes per second> <pv>" (a blank
// after the sign; "+mate <n>" for a mate in n), the score from the mover's side; every PV word
// a move with its marks as "e7e8=Q+" (at most 8 characters), the first the played move.
//
// Commands:
//   b        begin: default levels and styles, a new game (force mode kept)
//   n        new game from the initial position (levels, styles and force mode kept)
//   r        while playing both sides ("a"): stop, answer "Pred", force mode on; otherwise
//            toggle force mode (in force mode accepted moves get no engine reply)
//   g        force mode off; the engine chooses, plays and reports its move (COMP). With the
//            benchmark on ("e"), runs the speed benchmark instead
//   m        take back the move of the last "g"/"m"/reply and play the next best alternative
//            (searched afresh without the moves already given), or "No more alt" with the
//            position as before
//   t        stop any search and take back one ply; answers TAKBAK with the board
//   a        play both sides continuously (COMP for each move) until the game ends or "r"
//   {        read "zuzuza.epd" from the current folder (its first line, every time) and set
//            that position; castling rights are those the placement still allows
//   <name    read the first game of a PGN file in the current folder and replay its main line
//            from the initial position; a file with no game, a game from another position
//            ([FEN] other than the start) or of another [Variant] leaves a new game with no
//            moves. A main line that stops at a move that cannot be read, is illegal or is a
//            null move keeps the moves before it
//   >name    write the game: any name but "tempnew.tmp" gets PGN. "tempnew.tmp" gets the
//            moves in coordinate notation, blank-separated, then "::" on the same line
//            ("e2e4 e7e5 g1f3 ::"); right after a "<" that stopped early, the word
//            "[unreadable]" stands between the moves and the "::" ("e2e4 [unreadable] ::"); a
//            game with no moves is "::" alone. The file is closed before the prompt. Names
//            with a path are refused
//   laN      N = 1..7: about 2, 5, 10, 15, 30, 60, 120 seconds a move
//   luN      N seconds a move (1 to 86400)
//   lsN      use the clock from "w" (N is not used); "lsl" is the same
//   lnN      N = 1..8: the strength levels, weakest first, each a node budget a move, a depth
//            cap, a blunder chance and margin (see Searcher), an evaluation error and a
//            capture horizon (STRENGTH_LEVELS in protocol.cpp). In a five-minute game the
//            adaptive opponent gives ln2 to a rating of 800, ln6 to 1200 and ln7 to 1600;
//            bench/calibrate.sh measures them against stockfish's UCI_Elo ladder
//   ldN      search N plies deep
//   w A B    remaining whole seconds of White and Black for the clock levels; 0 = no clock
//            (then 3 seconds a move)
//   vN       variety: each root move gets a random bonus of up to 4*N centipawns, so higher
//            values play more erratic moves (v0 = always the best move)
//   iD       D = 2 * level + colour (colour 0 White, 1 Black): the positional weight of that
//            colour's evaluation, level 1 = 115%, 2 = 100%, 3 = 60%
//   z A B C  handicap: evaluation error of up to 8*A centipawns; on each move, with chance
//            B/1000, the search is cut to 8-C plies (at least 1). "z 0 0 0" = none
//   pN       progress: p3 writes a line per finished iteration on standard error, p0/p1 none.
//            The only commands without a prompt: the system's thinking view writes "p3" and
//            "p0" from a thread of its own, beside the game's exchanges
//   j        the opponent keeps waiting: with progress on, writes "j: thinking at ply <n>" or
//            "j: waiting at ply <n>" on standard error; never disturbs a search
//   c        clear the hash table and the move-ordering tables (at the next search if one runs)
//   e        toggle the benchmark
//   q        end at once
// Commands other than those that change the game (moves, b, n, r, g, m, t, a, {, <) do not
// disturb a running search; unknown commands get the prompt alone.
//
// Strength: `king` plays the rated opponents, whose level and time tables were made for an
// engine of RATED_NODE_RATE nodes per second. Its strength levels ("ln") are node budgets; its
// time levels ("la", "lu", "ls") are paced to TimeLevelNodeRate of their seconds a move, below
// the rated rate at one second, a little above it up to five and far above it from ten (full
// speed from 15), because the tables ask for much more strength from a few more seconds than
// our search gains from them at one rate; the depth level runs at the rated rate. Only the strength
// levels blunder. `queen` searches at full speed, except in the benchmark, which runs at the rated
// rate and so reports the figure the tables expect. The hash size comes from the command line (see
// RunEngine). KESTRIX_UNPACED=1 in the environment (calibration matches only) lifts the pacing and
// turns the paced time limits into the node counts they would allow.
//
// Opening books: the protocol has no book command. The system's computer players play their
// book moves themselves by giving them to the engine as moves, so the engines read no books.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock_plan.h"
#include "engine/search.h"

namespace chess {

enum class EngineKind { KING, QUEEN };

constexpr int RATED_NODE_RATE = 25000;
constexpr size_t PROGRESS_LINE_MAX = 384;  // a progress line with its LF, at most

// Splits the raw input stream into tokens (see above). Keeps partial tokens across Feed calls.
class InputSplitter {
  public:
    void Feed(const char* data, size_t size, std::vector<std::string>& tokens);

  private:
    std::string partial;
};

// The engine's playing level for its next moves.
struct Level {
    enum Kind { TIME, CLOCK, NODES, DEPTH } kind = TIME;
    int seconds = 2;
    uint64_t nodes = 0;
    int depth = MAX_PLY - 8;        // depth cap ("ld": the depth searched)
    int noise = 0;                  // centipawns of evaluation error (the strength levels)
    int quiescencePlies = MAX_PLY;  // how far captures are followed (the strength levels)
    int blunderPermille = 0;        // chance of a blunder choice (the strength levels)
    int blunderMargin = 0;          // how far below the best a blunder may go, centipawns
};

// The progress line of a finished iteration (see the top of this file), LF included.
std::string ProgressLine(const SearchResult& r);

// "lnN" (N = 1..8, clamped).
Level StrengthLevel(int n);
// A level line ("la3", "lu5", "ls1", "ln2", "ld4"); false for other commands.
bool ParseLevel(const std::string& command, Level* level);
// The search limits of a level for the engine `kind`; `clockSeconds` is the mover's remaining
// time for the clock level. The evaluation error (`Level::noise`) goes to the EvalStyle.
SearchLimits LevelLimits(const Level& level, EngineKind kind, int clockSeconds);

// The node rate of `king` at a time level of `seconds` a move (0 = full speed): it rises
// steeply with the time, because the opponents' tables ask for a few hundred rating points
// from a few more seconds, and a search gains strength with the log of its nodes.
int TimeLevelNodeRate(int seconds);

struct Handicap {
    int noise = 0;        // z A
    int cutPermille = 0;  // z B
    int cutDepth = 0;     // z C
};

class EngineProtocol {
  public:
    using Writer = std::function<void(const std::string&)>;
    // `out` and `err` each write one whole text (the caller makes each call one write).
    EngineProtocol(EngineKind kind, size_t hashBytes, Writer out, Writer err);
    ~EngineProtocol();

    // Writes the start-up prompt.
    void Start();
    // Handles one token. Returns false for "q": the caller ends the program.
    bool Handle(const std::string& token);
    // Blocks until no search runs (tests and the end of a script).
    void WaitIdle();

  private:
    enum class Job { REPLY, AUTO, BENCHMARK };

    // Command handlers
    void HandleMove(const std::string& token, char promotion);
    void HandleGo();
    void HandleAlternative();
    void HandleTakeBack();
    void HandleForce();
    void HandleAuto();
    void HandleNewGame(bool resetStyles);
    void HandleSetUp();
    void HandleReadPgn(const std::string& name);
    void HandleWritePgn(const std::string& name);
    bool HandleSetting(const std::string& cmd);

    // Game state (all under `mutex`)
    void PlayMove(Move m);
    bool GameOver();
    std::string MoveLine(Move m);  // plays nothing: looks at the position after m
    std::string StatusLine();
    std::string BoardDump() const;
    void ResetStyles();
    SearchLimits MakeLimits(Job job);

    // The search thread
    void StartSearch(Job job, std::vector<Move> excluded = {});
    void StopSearch();
    void SearchThread(Job job, SearchLimits limits);
    std::string CompReply(Move m, const SearchResult& r);
    void Reply(const std::string& text) { out(text); }

    EngineKind kind;
    Writer out, err;
    std::mutex mutex;
    Position game;
    std::string startFen;      // empty = initial position
    bool readStopped = false;  // the last "<" stopped at a move it could not replay
    std::vector<Move> moves;
    bool force = false, autoPlay = false, benchmark = false;
    std::atomic<int> progress{0};
    bool promotionPending = false;  // `pendingText` waits for its promotion letter
    std::string pendingText;
    // The alternatives of the engine's last move: the moves already given, from `altPly`.
    std::vector<Move> alternatives;
    int altPly = -1;
    Level level;
    int clock[COLOR_NB] = {0, 0};
    // queen's clock level: the plan, whether a clock line came since the last search, and the
    // budget of the search being started (with when it was planned).
    ClockPlan clockPlan;
    bool clockFresh = false;
    std::optional<ClockPlan::Budget> budget;
    int64_t budgetStartUs = 0;
    int variety = 0;
    int positional[COLOR_NB] = {100, 100};
    Handicap handicap;
    bool clearPending = false;
    std::mt19937_64 rng;
    bool unpaced = false;  // see UnpacedFromEnvironment

    std::unique_ptr<TranspositionTable> tt;
    std::unique_ptr<Searcher> searcher;
    std::thread worker;
    std::atomic<bool> stop{false};  // the search is abandoned: no reply
    std::atomic<bool> halt{false};  // the searcher stops: on `stop`, or when the clock plan says
    std::atomic<bool> searching{false};
};

// The program: "king"/"queen" [-h<n>] speak the protocol on stdin/stdout; "-h<n>" sizes the
// hash table: n = 0 gives 16 MB, another n about n kilobytes (16 MB to 256 MB), none 128 MB.
// "bench [depth]" prints the bench signature (fixed positions to a fixed depth: total nodes
// and nodes per second); "perft <depth> [fen]" prints the move-tree size.
int RunEngine(EngineKind kind, int argc, char** argv);

}  // namespace chess
