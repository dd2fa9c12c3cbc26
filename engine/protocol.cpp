/*
 * Turns command tokens from the input into game changes, settings and searches, and formats the
 * replies, which end with the ")" prompt. Handle runs on the caller's thread and passes each token
 * to one handler, while a worker thread runs SearchThread, plays the move it finds and replies by
 * itself. The two share the game, the move list and the settings under one mutex. Handlers that
 * change the game call StopSearch before they lock, since the worker needs the mutex to finish.
 * Settings only lock, so a search in progress goes on with the values it copied.
 */
#include "engine/protocol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/pgn.h"

namespace chess {

namespace {

// Indexed by the digit of "la1".."la7", which ParseLevel clamps to 1..7: "la4" gives 15 seconds a
// move.
constexpr int LA_SECONDS[8] = {2, 2, 5, 10, 15, 30, 60, 120};
// Seconds for a clock level when the side to move has no time on record: a soft limit of 1.8 s and
// a hard one of 3 s.
constexpr int NO_CLOCK_SECONDS = 3;
// "luN" takes at most a day a move: its milliseconds stay well inside an int.
constexpr int MAX_MOVE_SECONDS = 24 * 60 * 60;
// "ln1".."ln8": nodes a move, a depth cap, the blunder chance (per mille) and margin
// (centipawns), an evaluation error (centipawns) and the plies of captures followed past the
// horizon. Tuned with bench/calibrate.sh against stockfish's UCI_Elo ladder at the levels the
// adaptive opponent picks: ln2 for 800, ln6 for 1200, ln8 for 1600 in a ten-minute game.
constexpr struct {
    int nodes, depth, blunderPermille, blunderMargin, noise, quiescencePlies;
} STRENGTH_LEVELS[8] = {
    {120, 1, 450, 350, 80, 1},     {200, 2, 370, 270, 65, 2},     {350, 2, 320, 220, 55, 4},
    {500, 2, 280, 190, 45, 5},     {550, 3, 270, 175, 45, 6},     {650, 3, 250, 160, 40, 6},
    {3500, 5, 70, 55, 0, MAX_PLY}, {8000, 6, 30, 40, 0, MAX_PLY},
};
const char* const POSITION_FILE = "zuzuza.epd";
const char* const COORDINATE_FILE = "tempnew.tmp";

bool IsBlank(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// Checks the shape alone: "e2e4" or "e7e8q" pass whatever the position. Whether the move is legal
// is left to ParseCoordinateMove in HandleMove.
bool IsMoveToken(const std::string& t) {
    if (t.size() != 4 && t.size() != 5)
        return false;
    if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8' || t[2] < 'a' || t[2] > 'h' ||
        t[3] < '1' || t[3] > '8')
        return false;
    return t.size() == 4 || std::strchr("qrbnQRBN", t[4]);
}

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A plain file name in the current folder: no path, so a command cannot reach other folders.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Never throws: empty, non-numeric or out-of-range text gives the fallback. std::stoi stops at the
// first character that is not a digit, so "12x" gives 12.
int ParseInt(const std::string& s, int fallback) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        return used ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

// KESTRIX_UNPACED=1: the paced levels run at full speed, their time limits turned into the
// node counts that their rate allows, so a level searches the same nodes in less wall time.
// Calibration matches use it to play the slow levels quickly; the system never sets it.
bool UnpacedFromEnvironment() {
    const char* v = std::getenv("KESTRIX_UNPACED");
    // An unset variable, "0" or text that is not a number keeps the pacing on.
    return v && ParseInt(v, 0) != 0;
}

// Drops the sign, which the callers write themselves: both 35 and -35 become "0.35".
std::string FormatPawns(Value v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) / 100.0);
    return buf;
}

}  // namespace

Level StrengthLevel(int n) {
    // A number outside 1..8 takes the nearest level, so 0 plays as 1 and 12 as 8.
    const auto& s = STRENGTH_LEVELS[std::clamp(n, 1, 8) - 1];
    Level l;
    l.kind = Level::NODES;
    l.nodes = uint64_t(s.nodes);
    l.depth = s.depth;
    l.blunderPermille = s.blunderPermille;
    l.blunderMargin = s.blunderMargin;
    l.noise = s.noise;
    l.quiescencePlies = s.quiescencePlies;
    return l;
}

// Writes *level only when it returns true. It fills a fresh Level, so nothing of the previous
// level, such as its blunder settings, carries over into the new one.
bool ParseLevel(const std::string& c, Level* level) {
    if (c.size() < 2 || c[0] != 'l' || !std::strchr("ausnd", c[1]))
        return false;
    std::string rest = c.substr(2);
    Level l;
    switch (c[1]) {
        case 'a':
            l.seconds = LA_SECONDS[std::clamp(ParseInt(rest, 1), 1, 7)];
            break;
        case 'u':
            l.seconds = std::clamp(ParseInt(rest, 1), 1, MAX_MOVE_SECONDS);
            break;
        case 's':
            // No number is read here: the time comes from the clocks when a search starts.
            l.kind = Level::CLOCK;
            break;
        case 'n':
            l = StrengthLevel(ParseInt(rest, 1));
            break;
        default:
            // Only "ld" can reach the default, as the test at the top let no other letter through.
            l.kind = Level::DEPTH;
            l.depth = std::clamp(ParseInt(rest, 1), 1, MAX_PLY - 8);
            break;
    }
    *level = l;
    return true;
}

// Turns a level into limits for one move. The soft limit of a timed level is 60% of the hard one:
// "lu10" gives 6000 and 10000 ms. The node and depth levels set no soft limit and get two minutes
// as a hard stop.
SearchLimits LevelLimits(const Level& level, EngineKind kind, int clockSeconds) {
    SearchLimits l;
    switch (level.kind) {
        case Level::TIME:
            l.softMs = level.seconds * 600;
            l.hardMs = level.seconds * 1000;
            break;
        case Level::CLOCK: {
            // Widened before multiplying, so a large number of seconds cannot overflow an int.
            int64_t t = clockSeconds * int64_t(1000);
            if (t <= 0) {
                l.softMs = NO_CLOCK_SECONDS * 600;
                l.hardMs = NO_CLOCK_SECONDS * 1000;
            } else {
                // With 600 seconds left the soft limit is a thirtieth, 20 s, and the hard limit
                // three times that, 60 s.
                int64_t alloc = t / 30;
                l.softMs = std::max<int64_t>(alloc, 10);
                l.hardMs = std::max<int64_t>(std::min(alloc * 3, t / 5), 20);
            }
            break;
        }
        case Level::NODES:
            l.nodes = level.nodes;
            l.depth = level.depth;
            l.quiescencePlies = level.quiescencePlies;
            l.blunderPermille = level.blunderPermille;
            l.blunderMargin = level.blunderMargin;
            l.hardMs = 120000;
            break;
        case Level::DEPTH:
            l.depth = level.depth;
            l.hardMs = 120000;
            break;
    }
    // Only KING is paced. A clock level takes its rate from the hard limit in whole seconds, so
    // the engine slows down as its clock runs low: a hard limit of 60 s means full speed, one of 2
    // s means 40000 nodes a second.
    if (kind == EngineKind::KING)
        l.nodeRate = level.kind == Level::TIME    ? TimeLevelNodeRate(level.seconds)
                     : level.kind == Level::CLOCK ? TimeLevelNodeRate(int(l.hardMs / 1000))
                                                  : RATED_NODE_RATE;
    return l;
}

// Returns nodes per second, with 0 for no pacing. For 3 seconds, between the points at 2 and 5, t
// is log(1.5)/log(2.5), about 0.44, and the rate is 40000 * 1.5^0.44, about 47900.
int TimeLevelNodeRate(int seconds) {
    // Seconds a move and nodes per second, interpolated on a log scale; full speed from the
    // last. Measured: our search gains about 70 Elo a doubling of its nodes at these counts.
    static constexpr struct {
        double seconds, rate;
    } POINTS[] = {{1, 10000}, {2, 40000}, {5, 60000}, {10, 2500000}, {15, 0}};
    // Returning here also keeps zero or negative seconds away from the logarithm below.
    if (seconds <= POINTS[0].seconds)
        return int(POINTS[0].rate);
    for (size_t i = 1; i < std::size(POINTS); ++i) {
        const auto &lo = POINTS[i - 1], &hi = POINTS[i];
        // The last point has rate 0, whose logarithm cannot be used, so there is no interpolation
        // towards it: 12 seconds keeps the 2500000 of the 10-second point, and 15 or more returns
        // 0.
        if (hi.rate == 0)
            return seconds < hi.seconds ? int(lo.rate) : 0;
        if (seconds <= hi.seconds) {
            double t = std::log(seconds / lo.seconds) / std::log(hi.seconds / lo.seconds);
            return int(std::exp(std::log(lo.rate) + t * std::log(hi.rate / lo.rate)) + 0.5);
        }
    }
    return 0;
}

// Cuts the input at NUL bytes. `partial` lives across calls because a read can end inside a token:
// "e2" in one call and "e4" with its NUL in the next give one token "e2e4". Text without its NUL
// waits there.
void InputSplitter::Feed(const char* data, size_t size, std::vector<std::string>& tokens) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\0') {
            partial += data[i];
            continue;
        }
        size_t b = 0, e = partial.size();
        while (b < e && IsBlank(partial[b]))
            ++b;
        while (e > b && IsBlank(partial[e - 1]))
            --e;
        // Blanks at both ends are dropped but inner ones stay, as "w 300 300" needs them. A token
        // of blanks alone is not passed on.
        if (e > b)
            tokens.push_back(partial.substr(b, e - b));
        partial.clear();
    }
}

// The searcher is built on *tt, so the class has to declare `tt` before `searcher`: members are
// initialised in declaration order, whatever the order here.
EngineProtocol::EngineProtocol(EngineKind kind, size_t hashBytes, Writer out, Writer err)
    : kind(kind),
      out(std::move(out)),
      err(std::move(err)),
      rng(std::random_device{}()),
      unpaced(UnpacedFromEnvironment()),
      tt(std::make_unique<TranspositionTable>(hashBytes)),
      searcher(std::make_unique<Searcher>(*tt)) {
    ResetStyles();
}

EngineProtocol::~EngineProtocol() {
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    StopSearch();
}

void EngineProtocol::Start() {
    Reply(")");
}

// Lets the search end by itself, unlike StopSearch. The caller must not hold the mutex, which the
// worker needs to finish; during automatic play the wait lasts until the game is over.
void EngineProtocol::WaitIdle() {
    if (worker.joinable())
        worker.join();
}

// Returns false only for "q", which tells the caller to quit. The order of the tests matters,
// because a waiting promotion claims one-letter tokens that are otherwise commands.
bool EngineProtocol::Handle(const std::string& token) {
    if (token.empty())
        return true;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = promotionPending;
        // Whether the last "<" stopped early is told only to the ">" that follows it.
        if (token[0] != '>')
            readStopped = false;
    }
    // While a promotion waits, any single character answers it, so "q" here means a queen and does
    // not quit.
    if (pending && token.size() == 1) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(mutex);
            text = pendingText;
        }
        // The text was copied and the lock released first: HandleMove locks the same mutex, which
        // is not recursive.
        HandleMove(text, token[0]);
        return true;
    }
    if (token == "q")
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A longer token abandons the waiting promotion, and the pawn stays where it was.
        promotionPending = false;
    }
    if (IsMoveToken(token)) {
        HandleMove(token.substr(0, 4), token.size() == 5 ? token[4] : 0);
        return true;
    }
    const std::string& c = token;
    if (c == "b" || c == "n")
        HandleNewGame(c == "b");
    else if (c == "r")
        HandleForce();
    else if (c == "g")
        HandleGo();
    else if (c == "m")
        HandleAlternative();
    else if (c == "t")
        HandleTakeBack();
    else if (c == "a")
        HandleAuto();
    else if (c == "{")
        HandleSetUp();
    else if (c[0] == '<')
        HandleReadPgn(c.substr(1));
    else if (c[0] == '>')
        HandleWritePgn(c.substr(1));
    else
        HandleSetting(c);
    return true;
}

// ---- Commands that change the game -----------------------------------------------------------

void EngineProtocol::HandleMove(const std::string& text, char promotion) {
    // Must come before the lock. StopSearch joins the worker, and the worker takes the mutex
    // before it ends, so joining with the mutex held would deadlock. The other handlers that stop
    // a search keep the same order.
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    promotionPending = false;
    // Any other letter given as the promotion piece, such as "x", becomes a queen. 0 means that no
    // piece was named and is passed on as it is.
    if (promotion && !std::strchr("qrbnQRBN", promotion))
        promotion = 'q';
    bool needsPromotion = false;
    Move m = ParseCoordinateMove(game, text, promotion, &needsPromotion);
    // The move is not played yet. Its four characters are kept, and the next one-character token
    // brings them back here with the piece.
    if (needsPromotion) {
        promotionPending = true;
        pendingText = text;
        Reply("Promote\n)");
        return;
    }
    if (m == MOVE_NONE) {
        Reply("Illegal\n)");
        return;
    }
    alternatives.clear();
    PlayMove(m);
    // Built after PlayMove, because MoveLine and StatusLine read check, mate and the side to move
    // from the position the move leads to.
    Reply("HUM " + MoveLine(m) + "\n" + StatusLine() + "\n)");
    if (!force && !autoPlay && !GameOver())
        StartSearch(Job::REPLY);
}

// Leaves force and automatic play and makes the engine move for the side to move. It refuses only
// when there is no legal move, so play can go on past a draw. In benchmark mode it measures speed
// and plays nothing.
void EngineProtocol::HandleGo() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    force = false;
    autoPlay = false;
    if (benchmark) {
        StartSearch(Job::BENCHMARK);
        return;
    }
    if (MoveList(game).Size() == 0) {
        Reply("No more alt\n)");
        return;
    }
    alternatives.clear();
    StartSearch(Job::REPLY);
}

// Takes back the engine's last move and searches the same position again without the moves already
// tried there.
void EngineProtocol::HandleAlternative() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    // The last move must be the engine's latest try, exactly one ply past the position it was
    // chosen in: with altPly 10 the history has to be 11 long.
    bool lastIsAlternative = !alternatives.empty() && !moves.empty() &&
                             game.HistoryLength() == altPly + 1 &&
                             moves.back() == alternatives.back();
    if (!lastIsAlternative) {
        Reply("No more alt\n)");
        return;
    }
    game.UndoMove();
    moves.pop_back();
    StartSearch(Job::REPLY, alternatives);
}

void EngineProtocol::HandleTakeBack() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    autoPlay = false;
    // One ply is undone for each "t". At the start of the game nothing is, but the board is still
    // sent.
    if (game.HistoryLength() > 0) {
        game.UndoMove();
        moves.pop_back();
    }
    alternatives.clear();
    clockPlan.Reset();
    Reply("TAKBAK HH\n" + BoardDump() + ")");
}

void EngineProtocol::HandleForce() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    // During automatic play "r" ends it and always enters force mode; otherwise it toggles force
    // mode.
    if (autoPlay) {
        autoPlay = false;
        force = true;
        Reply("Pred\n)");
        return;
    }
    force = !force;
    Reply(")");
}

void EngineProtocol::HandleAuto() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    autoPlay = true;
    force = false;
    Reply(")");
    if (!GameOver())
        StartSearch(Job::AUTO);
}

// Both commands start a new game, and "b" also resets the styles. Force mode is left as it was.
void EngineProtocol::HandleNewGame(bool resetStyles) {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    autoPlay = false;
    game.SetStart();
    startFen.clear();
    moves.clear();
    alternatives.clear();
    clockPlan.Reset();
    if (resetStyles)
        ResetStyles();
    Reply(")");
}

// The position file holds one line: "d8 v2 <placement> <side> kqKQ - ; id mv 1;".
void EngineProtocol::HandleSetUp() {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    autoPlay = false;
    std::ifstream file(POSITION_FILE);
    std::string line;
    if (!file || !std::getline(file, line)) {
        Reply("VRAK SAYS\nRefused: no position file\n)");
        return;
    }
    std::istringstream words(line);
    std::string w, placement, side;
    while (words >> w) {
        // The placement is the first word with exactly seven slashes, which skips the words before
        // it whatever they are. The word after it is the side to move.
        if (std::count(w.begin(), w.end(), '/') == 7) {
            placement = w;
            words >> side;
            break;
        }
    }
    if (placement.empty() || side.empty()) {
        Reply("VRAK SAYS\nRefused: no position in the file\n)");
        return;
    }
    // Castling comes from the placement alone: the file always claims every right.
    std::string fen = placement + " " + side + " KQkq - 0 1";
    // Parsed into a separate Position, so the game in progress survives each refusal below.
    Position p;
    std::string why;
    if (!p.SetFen(fen, &why)) {
        Reply("VRAK SAYS\nRefused: " + why + "\n)");
        return;
    }
    if (p.InsufficientMaterial()) {
        Reply("VRAK SAYS\nINS MAT\n)");
        return;
    }
    game = p;
    // Kept so that a PGN written later can name the position its moves start from.
    startFen = p.Fen();
    moves.clear();
    alternatives.clear();
    clockPlan.Reset();
    Reply("VRAK SAYS\nPred\n)");
}

void EngineProtocol::HandleReadPgn(const std::string& name) {
    StopSearch();
    std::lock_guard<std::mutex> lock(mutex);
    autoPlay = false;
    // Whatever the file holds, the game is new: a failed read leaves no moves.
    game.SetStart();
    startFen.clear();
    moves.clear();
    alternatives.clear();
    clockPlan.Reset();
    std::ifstream file(name, std::ios::binary);
    PgnGame pgn;
    if (IsPlainFileName(name) && file) {
        std::stringstream text;
        text << file.rdbuf();
        // A game from another position or of another variant cannot be replayed from the
        // start, which is what the system's import does: it is refused.
        if (ReadPgn(text.str(), pgn) && pgn.startFen.empty() && pgn.variant.empty()) {
            for (Move m : pgn.moves)
                PlayMove(m);
            // Handle keeps this flag only while the following tokens begin with ">"; any other
            // token clears it.
            readStopped = pgn.stopped;
        }
    }
    Reply(")");
}

// Does not stop a search: it takes the lock and writes the moves played so far. The prompt is the
// same whether or not a file was written.
void EngineProtocol::HandleWritePgn(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    if (IsPlainFileName(name)) {
        std::string text;
        // This one name, in any letter case, gets the coordinate list; other names get a PGN.
        if (EqualsNoCase(name, COORDINATE_FILE)) {
            text = WriteCoordinateMoves(moves, readStopped);
        } else {
            PgnGame pgn;
            pgn.startFen = startFen;
            pgn.moves = moves;
            GameStatus s = game.Status();
            // The side to move is the one that is mated, so White to move means "0-1". Every other
            // finished state is a draw, and a game in progress leaves the result at its default.
            if (s == GameStatus::CHECKMATE)
                pgn.result = game.SideToMove() == WHITE ? "0-1" : "1-0";
            else if (s != GameStatus::ONGOING)
                pgn.result = "1/2-1/2";
            text = WritePgn(pgn);
        }
        // Written and closed before the prompt: the system reads the file right after it.
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    Reply(")");
}

// ---- Settings: never disturb a running search ------------------------------------------------

bool EngineProtocol::HandleSetting(const std::string& c) {
    // Changes made here reach the next search: MakeLimits and SearchThread read them under the
    // same lock. An unknown or malformed command changes nothing and still gets the prompt.
    std::lock_guard<std::mutex> lock(mutex);
    std::string rest = c.size() > 2 ? c.substr(2) : "";
    if (c[0] == 'l' && ParseLevel(c, &level)) {
        // a level line: nothing else to do
    } else if (c[0] == 'w' && c.size() > 1 && c[1] == ' ') {
        std::istringstream in(c.substr(1));
        int wt = 0, bt = 0;
        // Both clocks, White's first and in seconds, must be present or neither changes. Negative
        // values become 0, which counts as having no clock.
        if (in >> wt >> bt) {
            clock[WHITE] = std::max(wt, 0);
            clock[BLACK] = std::max(bt, 0);
            clockFresh = true;
        }
    } else if (c[0] == 'v') {
        variety = std::clamp(ParseInt(c.substr(1), 0), 0, 255);
    } else if (c[0] == 'i') {
        int d = ParseInt(c.substr(1), -1);
        // One digit holds two choices: the remainder by 2 picks the side and the half picks the
        // weight. "i7" sets positional[1] to WEIGHT[3], 60.
        if (d >= 2 && d <= 7) {
            static constexpr int WEIGHT[4] = {100, 115, 100, 60};
            positional[d % 2] = WEIGHT[d / 2];
        }
    } else if (c[0] == 'z') {
        std::istringstream in(c.substr(1));
        int a = 0, b = 0, cc = 0;
        if (in >> a >> b >> cc)
            handicap = {std::clamp(a, 0, 50), std::clamp(b, 0, 1000), std::clamp(cc, 0, 7)};
    } else if (c[0] == 'p') {
        // No prompt: the thinking view writes "p3" and "p0" from a thread of its own, between
        // the system's other exchanges, and a prompt would end someone else's wait for one.
        progress = ParseInt(c.substr(1), 0);
        return true;
    } else if (c == "j") {
        if (progress == 3)
            err(std::string("j: ") + (searching ? "thinking" : "waiting") + " at ply " +
                std::to_string(game.GamePly()) + "\n");
    } else if (c == "c") {
        // A running search is using the table, so the clearing is put off until StartSearch, when
        // no worker is left.
        if (searching) {
            clearPending = true;
        } else {
            tt->Clear();
            searcher->Clear();
        }
    } else if (c == "e") {
        benchmark = !benchmark;
    }
    Reply(")");
    return true;
}

// Force mode, automatic play and the progress setting are not styles and keep their values.
void EngineProtocol::ResetStyles() {
    level = Level{};
    clock[WHITE] = clock[BLACK] = 0;
    clockPlan.Reset();
    variety = 0;
    positional[WHITE] = positional[BLACK] = 100;
    handicap = Handicap{};
    benchmark = false;
}

// ---- Game state --------------------------------------------------------------------------------

void EngineProtocol::PlayMove(Move m) {
    // Game moves are added only here, so `moves` has one entry for each ply in the game's history.
    // Code that undoes a ply must pop `moves` as well.
    game.DoMove(m);
    moves.push_back(m);
}

bool EngineProtocol::GameOver() {
    return game.Status() != GameStatus::ONGOING;
}

// Call it after the move is played, since the marks come from the current position. A promotion
// that gives check reads "e7-e8=Q+".
std::string EngineProtocol::MoveLine(Move m) {
    std::string s = SquareName(FromSq(m)) + "-" + SquareName(ToSq(m));
    if (KindOf(m) == PROMOTION) {
        s += '=';
        s += " NBRQ"[PromotionType(m) - 1];
    }
    // In check with no legal reply is mate, marked "++".
    if (game.InCheck())
        s += MoveList(game).Size() ? "+" : "++";
    return s;
}

std::string EngineProtocol::StatusLine() {
    GameStatus s = game.Status();
    if (s == GameStatus::CHECKMATE)
        return "MATE";
    if (s == GameStatus::STALEMATE)
        return "STALE";
    // The remaining states can hold together, so each is tested by itself and the words are
    // joined, as in "CHECK DRAW 50". Status() would give just one of them.
    std::string words;
    auto add = [&words](const char* w) { words += (words.empty() ? "" : " ") + std::string(w); };
    if (game.InCheck())
        add("CHECK");
    if (game.Rule50() >= 100)
        add("DRAW 50");
    if (game.IsRepetition(false))
        add("DRAW");
    if (game.InsufficientMaterial())
        add("INS");
    if (words.empty())
        words = game.SideToMove() == WHITE ? "White to move" : "Black to move";
    return words;
}

std::string EngineProtocol::BoardDump() const {
    std::string d;
    // Eight lines from rank 8 down, three characters a square: "WR " is a white rook, "bp " a
    // black pawn and "---" an empty square.
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) {
            Piece p = game.PieceOn(MakeSquare(f, r));
            if (p == NO_PIECE) {
                d += "---";
            } else {
                d += ColorOf(p) == WHITE ? 'W' : 'b';
                d += ColorOf(p) == WHITE ? " PNBRQK"[TypeOf(p)] : " pnbrqk"[TypeOf(p)];
                d += ' ';
            }
        }
        d += '\n';
    }
    return d;
}

// Reads the settings and the game, so the caller holds the mutex. It also sets `budget`, which
// SearchThread copies before searching.
SearchLimits EngineProtocol::MakeLimits(Job job) {
    if (job == Job::BENCHMARK) {
        SearchLimits l;
        int s = level.kind == Level::TIME ? std::clamp(level.seconds, 2, 4) : 4;
        l.hardMs = s * 1000;
        l.nodeRate = RATED_NODE_RATE;
        return l;
    }
    SearchLimits l = LevelLimits(level, kind, clock[game.SideToMove()]);
    l.full = kind == EngineKind::QUEEN;
    // Without this, a plan made for an earlier move would cut this search short.
    budget.reset();
    if (kind == EngineKind::QUEEN && level.kind == Level::CLOCK && clock[game.SideToMove()] > 0) {
        Color us = game.SideToMove();
        budget = clockPlan.Plan(us, game.GamePly(), clock[us], clockFresh);
        budgetStartUs = NowUs();
        // The reading is used up: until another "w" arrives, the next plan is told that its clock
        // value is not new.
        clockFresh = false;
        // The searcher's own soft limit is the longest the plan may extend to; the plan stops
        // the search earlier (see SearchThread).
        l.hardMs = budget->hardMs;
        l.softMs =
            std::min(budget->hardMs, int64_t(double(budget->softMs) * IterationPlan::MAX_FACTOR));
    }
    l.rootNoise = variety * 4;
    l.seed = rng();
    // The draw is 0..999, so a chance of 50 shortens one search in twenty. A cut of 3 limits the
    // depth to 5, unless the level's own depth is lower.
    if (handicap.cutPermille > 0 && int(rng() % 1000) < handicap.cutPermille)
        l.depth = std::min(l.depth, std::max(1, 8 - handicap.cutDepth));
    // Time becomes nodes at the paced rate: 60000 a second with a hard limit of 5000 ms gives
    // 300000 nodes. A node count the level already has stays if it is smaller.
    if (unpaced && l.nodeRate) {
        auto budget = [&l](int64_t ms) { return uint64_t(l.nodeRate) * uint64_t(ms) / 1000; };
        if (l.softMs)
            l.softNodes = budget(l.softMs);
        if (l.hardMs)
            l.nodes = l.nodes ? std::min(l.nodes, budget(l.hardMs)) : budget(l.hardMs);
        l.nodeRate = 0;
    }
    return l;
}

// ---- The search thread -------------------------------------------------------------------------

void EngineProtocol::StartSearch(Job job, std::vector<Move> excluded) {
    // The caller holds the mutex and has joined the old worker; assigning to a std::thread that is
    // still joinable would end the program. The new thread waits at its first lock until the
    // caller lets go.
    SearchLimits limits = MakeLimits(job);
    limits.excluded = std::move(excluded);
    if (clearPending) {
        tt->Clear();
        searcher->Clear();
        clearPending = false;
    }
    stop = false;
    halt = false;
    searching = true;
    worker = std::thread(&EngineProtocol::SearchThread, this, job, std::move(limits));
}

void EngineProtocol::StopSearch() {
    if (worker.joinable()) {
        // `stop` goes first because SearchThread clears `halt` and then tests `stop`. In the other
        // order the worker could wipe `halt` before `stop` was set, and the search would run to
        // its normal end with the join waiting.
        stop = true;
        halt = true;
        worker.join();
    }
    stop = false;
    halt = false;
}

void EngineProtocol::SearchThread(Job job, SearchLimits limits) {
    // Each pass searches and plays one move; only automatic play comes round again.
    while (true) {
        Position root;
        EvalStyle style;
        std::optional<ClockPlan::Budget> planned;
        int64_t plannedUs = 0;
        Color mover;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A stop that came meanwhile still halts the searcher (StopSearch sets `stop` first).
            halt = false;
            if (stop)
                halt = true;
            // The search works on copies, so the mutex is free while it runs and settings can be
            // answered.
            root = game;
            mover = game.SideToMove();
            planned = budget;
            plannedUs = budgetStartUs;
            style.positional[WHITE] = positional[WHITE];
            style.positional[BLACK] = positional[BLACK];
            style.noise = std::max(handicap.noise * 8, level.noise);
            style.noiseSeed = rng();
            // The full-strength searches use the tuned evaluation (the speed benchmark, paced
            // to the rated levels' node rate, keeps the one they were calibrated with).
            style.tuned = kind == EngineKind::QUEEN && job != Job::BENCHMARK;
        }
        // A clock-planned search: the time since the plan counts against its limits, and the
        // plan decides after each iteration whether another one starts.
        auto sincePlanMs = [plannedUs] { return (NowUs() - plannedUs) / 1000; };
        SearchLimits run = limits;
        if (planned) {
            // Waiting and starting up use part of the planned time. At least 1 ms is left, because
            // a limit of 0 counts as not set, as in MakeLimits.
            int64_t lag = sincePlanMs();
            run.hardMs = std::max<int64_t>(limits.hardMs - lag, 1);
            run.softMs = std::max<int64_t>(limits.softMs - lag, 1);
        }
        IterationPlan iterations(planned.value_or(ClockPlan::Budget{}));
        auto report = [&](const SearchResult& r) {
            if (progress.load() == 3)
                err(ProgressLine(r));
            // Sets `halt` but not `stop`: the search ends early and its move is still played. When
            // StopSearch ends it, `stop` is set and the result is dropped below.
            if (planned && !iterations.NextIteration(r, sincePlanMs()))
                halt = true;
        };
        SearchResult r = searcher->Run(root, run, style, halt, report);

        std::lock_guard<std::mutex> lock(mutex);
        if (stop)
            break;
        if (job == Job::BENCHMARK) {
            // The divisor is at least 1, for a search that took less than a millisecond.
            uint64_t nps = r.nodes * 1000 / uint64_t(std::max<int64_t>(r.ms, 1));
            Reply(std::to_string(nps) + "n/s\n)");
            break;
        }
        if (r.best == MOVE_NONE) {
            Reply("No more alt\n)");
            break;
        }
        // With nothing excluded this is a first choice, so the list of tried moves starts again at
        // this ply. After "m" the new move joins the list, and altPly still fits because the
        // earlier try was undone.
        if (limits.excluded.empty()) {
            alternatives = {r.best};
            altPly = game.HistoryLength();
        } else {
            alternatives.push_back(r.best);
        }
        PlayMove(r.best);
        Reply(CompReply(r.best, r));
        // Charged to `mover`, noted before the search, as the side to move has changed since.
        if (planned)
            clockPlan.Spent(mover, sincePlanMs());
        if (job != Job::AUTO || !autoPlay || GameOver())
            break;
        limits = MakeLimits(Job::AUTO);
    }
    searching = false;
}

// Mate distances turn from plies into moves, rounded up: a score 3 plies short of VALUE_MATE
// prints as "+M2". The time is in hundredths of a second.
std::string ProgressLine(const SearchResult& r) {
    std::string score;
    char sign = r.score < 0 ? '-' : '+';
    if (std::abs(r.score) >= VALUE_MATE_IN_MAX_PLY)
        score =
            std::string(1, sign) + "M" + std::to_string((VALUE_MATE - std::abs(r.score) + 1) / 2);
    else
        score = std::string(1, sign) + FormatPawns(r.score);
    uint64_t nps = r.nodes * 1000 / uint64_t(std::max<int64_t>(r.ms, 1));
    std::string line = "#Pr " + score + " " + std::to_string(r.nodes) + " " +
                       std::to_string(std::max(r.depth, 1)) + " t" + std::to_string(r.ms / 10) +
                       " s" + std::to_string(nps);
    for (Move m : r.pv) {
        // Whole moves are added while they fit, with one character kept for the newline.
        std::string w = " " + MoveToCoordinate(m);
        if (line.size() + w.size() + 1 > PROGRESS_LINE_MAX)
            break;
        line += w;
    }
    return line + "\n";
}

// The move in four characters, "=<piece>" for a promotion, then the check or mate marks that
// end `marks` ("+" or "++").
static std::string MarkedWord(Move m, const std::string& marks) {
    std::string w = MoveToCoordinate(m).substr(0, 4);
    if (KindOf(m) == PROMOTION)
        w += "=" + std::string(1, " NBRQ"[PromotionType(m) - 1]);
    // Takes the run of "+" at the end: "e7-e8=Q+" gives "+". If `marks` is empty or all "+",
    // find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole string is taken.
    return w + marks.substr(marks.find_last_not_of('+') + 1);
}

// "COMP <move line>\n#It <depth> <sign> <pawns> t<cs> n<nodes> s<nps> <pv>\n<status>\n)".
std::string EngineProtocol::CompReply(Move m, const SearchResult& r) {
    // `game` must already hold the move `m`: the marks, the status and the rest of the variation
    // are all read from the position after it.
    std::string line = MoveLine(m);
    std::string score;
    char sign = r.score < 0 ? '-' : '+';
    if (std::abs(r.score) >= VALUE_MATE_IN_MAX_PLY)
        score = std::string(1, sign) + "mate " +
                std::to_string((VALUE_MATE - std::abs(r.score) + 1) / 2);
    else
        score = std::string(1, sign) + " " + FormatPawns(r.score);
    uint64_t nps = r.nodes * 1000 / uint64_t(std::max<int64_t>(r.ms, 1));
    // Every PV word is a move with its marks ("e7e8=Q+", at most 8 characters): the readers
    // take promotion, check and mate from it. The first is the played move; the rest are
    // played out on a copy, and a word that is not legal there ends the variation.
    std::string pv = MarkedWord(m, line);
    Position after = game;
    // Starts at 1 because the first move is already on the board in `after`.
    for (size_t i = 1; i < r.pv.size(); ++i) {
        if (!MoveList(after).Contains(r.pv[i]))
            break;
        after.DoMove(r.pv[i]);
        std::string marks;
        if (after.InCheck())
            marks = MoveList(after).Size() ? "+" : "++";
        std::string w = MarkedWord(r.pv[i], marks);
        // The variation is kept to 127 characters and cut between moves, never inside one.
        if (pv.size() + 1 + w.size() > 127)
            break;
        pv += " " + w;
    }
    return "COMP " + line + "\n#It " + std::to_string(std::max(r.depth, 1)) + " " + score + " t" +
           std::to_string(r.ms / 10) + " n" + std::to_string(r.nodes) + " s" + std::to_string(nps) +
           " " + pv + "\n" + StatusLine() + "\n)";
}

}  // namespace chess
