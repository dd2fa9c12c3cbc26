// Plays our engine, through its own protocol, against a UCI engine (Debian's stockfish with
// UCI_LimitStrength at a UCI_Elo, gnuchess in UCI mode, ...) or against another build of our
// engine, at a time control with increment, several games at once, and prints the score and an
// Elo estimate.
//
// usage: kestrix_match --ours PATH (--opponent PATH | --baseline PATH) [--elo N] [--games N]
//                      [--base SECONDS] [--inc SECONDS] [--concurrency N] [--name TEXT]
//                      [--level LINES] [--resign CENTIPAWNS] [--draw 1]
//                      [--sprt ELO0,ELO1] [--alpha A] [--beta B] [--trinomial 1]
//                      [--first N] [--prior COUNTS]
// Each opening of the table below is played twice, once with each colour. Our engine gets the
// clock before each move as "ls1" and "w <white> <black>" (whole seconds, at least 1), or,
// with --level, those level lines instead (';' between lines, e.g. "ln2;v3": for calibrating
// the rated levels of `king`). The summary also gives our engine's mean nodes a move, which
// shows whether a level got the search it asks for.
//
// --baseline: the opponent is another build of our engine (a kept copy of the previous binary),
// driven like ours and with the same clock or level lines. --sprt: a sequential test of
// "ours is ELO0 stronger" (H0) against "ours is ELO1 stronger" (H1), logistic Elo, error rates
// --alpha and --beta (0.05 each), on the pentanomial results of the game pairs that share an
// opening (--trinomial 1: on single games); no new game starts once a bound is crossed, and
// --games caps the test. --first N --prior "COUNTS" carries a test on past its cap: games from
// index N (their openings follow those played), the outcome counts starting from the last run's
// (blank-separated, lowest score first). The sequential test's arithmetic is bench/sprt.h.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/sprt.h"
#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/search.h"
#include "support/child_process.h"

using namespace chess;

namespace {

const char* const OPENINGS[] = {
    "e2e4 e7e5 g1f3 b8c6", "d2d4 d7d5 c2c4 e7e6", "e2e4 c7c5 g1f3 d7d6", "d2d4 g8f6 c2c4 g7g6",
    "e2e4 e7e6 d2d4 d7d5", "c2c4 e7e5 b1c3 g8f6", "e2e4 c7c6 d2d4 d7d5", "g1f3 d7d5 g2g3 g8f6",
    "d2d4 g8f6 c2c4 e7e6", "e2e4 e7e5 f1c4 g8f6", "e2e4 d7d5 e4d5 d8d5", "d2d4 d7d5 g1f3 g8f6",
    "e2e4 c7c5 b1c3 b8c6", "c2c4 c7c5 g1f3 g8f6", "e2e4 g7g6 d2d4 f8g7", "d2d4 f7f5 g2g3 g8f6",
    "e2e4 e7e5 g1f3 g8f6", "e2e4 b8c6 d2d4 d7d5", "d2d4 d7d5 c2c4 c7c6", "e2e4 c7c5 c2c3 g8f6",
};
constexpr int READ_LIMIT_MS = 60000;
constexpr int MATE_CP = 30000;

struct Options {
    std::string ours, opponent, baseline, name, level;
    int elo = 0, games = 40, concurrency = 4;
    int first = 0;              // index of the first game (--first: a test carried on)
    std::vector<double> prior;  // outcome counts the test carries on from (--prior)
    double base = 10.0, inc = 0.1;
    // Adjudication (0 = off): a side both engines see at least `resign` centipawns behind for 4
    // moves each loses; from full move 40, both scores within 20 centipawns for 8 moves each
    // is a draw.
    int resign = 0;
    bool adjudicateDraws = false;
    // The sequential test (sprt = false: a plain match of --games games).
    bool sprt = false, trinomial = false;
    double elo0 = 0, elo1 = 10, alpha = 0.05, beta = 0.05;
};

// Our engine over its own protocol.
class OurEngine {
  public:
    bool Start(const std::string& path) {
        if (!p.Start(path, {}))
            return false;
        return Prompt() && Command("b");
    }
    bool Command(const std::string& c) {
        return p.Write(c + "\r\n" + std::string(1, '\0')) && Prompt();
    }
    bool SetClock(const std::string& level, double white, double black) {
        if (!level.empty()) {
            std::istringstream lines(level);
            for (std::string line; std::getline(lines, line, ';');)
                if (!line.empty() && !Command(line))
                    return false;
            return true;
        }
        return Command("ls1") && Command("w " + std::to_string(std::max(1, int(white))) + " " +
                                         std::to_string(std::max(1, int(black))));
    }
    // Feeds a move; in force mode returns after HUM, otherwise waits for the engine's reply.
    bool Feed(const std::string& move, bool expectReply, std::string* reply) {
        std::string bytes = move.substr(0, 4) + std::string(1, '\0');
        if (!p.Write(bytes))
            return false;
        std::string got;
        if (p.ReadUntil(")", READ_LIMIT_MS, &got) != ChildProcess::ReadResult::FOUND)
            return false;
        if (got.find("Promote") != std::string::npos) {
            char letter = move.size() > 4 ? move[4] : 'q';
            if (!p.Write(std::string(1, letter) + std::string(1, '\0')))
                return false;
            if (p.ReadUntil(")", READ_LIMIT_MS, &got) != ChildProcess::ReadResult::FOUND)
                return false;
        }
        if (got.find("HUM") == std::string::npos)
            return false;
        return !expectReply || ReadComp(reply);
    }
    bool Go(std::string* reply) { return p.Write(std::string("g\r\n") + '\0') && ReadComp(reply); }
    uint64_t Nodes() const { return nodes; }
    int Score() const { return score; }  // of the last move, centipawns, our view
    int Moves() const { return moves; }

  private:
    bool Prompt() { return p.ReadUntil(")", READ_LIMIT_MS) == ChildProcess::ReadResult::FOUND; }
    // "COMP e7-e8=Q+ ..." -> "e7e8q"
    bool ReadComp(std::string* move) {
        std::string got;
        if (p.ReadUntil("COMP ", READ_LIMIT_MS) != ChildProcess::ReadResult::FOUND)
            return false;
        if (p.ReadUntil(")", READ_LIMIT_MS, &got) != ChildProcess::ReadResult::FOUND)
            return false;
        if (got.size() < 5)
            return false;
        // "#It <depth> <sign> <pawns> t<cs> n<nodes> ..."
        size_t it = got.find("#It ");
        size_t n = it == std::string::npos ? it : got.find(" n", it);
        if (n != std::string::npos) {
            nodes += std::strtoull(got.c_str() + n + 2, nullptr, 10);
            ++moves;
        }
        // "<sign> <pawns>" or "<sign>mate <n>"
        if (it != std::string::npos) {
            size_t sign = got.find_first_of("+-", it);
            if (sign != std::string::npos) {
                int dir = got[sign] == '-' ? -1 : 1;
                score = got.compare(sign + 1, 4, "mate") == 0
                            ? dir * MATE_CP
                            : int(dir * std::atof(got.c_str() + sign + 1) * 100);
            }
        }
        *move = got.substr(0, 2) + got.substr(3, 2);
        if (got.size() > 6 && got[5] == '=')
            *move += char(std::tolower(got[6]));
        return true;
    }
    ChildProcess p;
    uint64_t nodes = 0;
    int moves = 0;
    int score = 0;
};

class UciEngine {
  public:
    bool Start(const std::string& path, int elo) {
        // Its own process group: Debian's gnuchessu is a script that runs the engine as a child.
        if (!p.Start(path, {}, "", true))
            return false;
        if (!Send("uci") || !Wait("uciok"))
            return false;
        if (elo > 0) {
            Send("setoption name UCI_LimitStrength value true");
            Send("setoption name UCI_Elo value " + std::to_string(elo));
        }
        return Send("isready") && Wait("readyok");
    }
    bool NewGame() { return Send("ucinewgame") && Send("isready") && Wait("readyok"); }
    bool Go(const std::string& moves, double wt, double bt, double inc, std::string* best) {
        Send("position startpos" + (moves.empty() ? std::string() : " moves " + moves));
        int w = std::max(1, int(wt * 1000)), b = std::max(1, int(bt * 1000)), i = int(inc * 1000);
        Send("go wtime " + std::to_string(w) + " btime " + std::to_string(b) + " winc " +
             std::to_string(i) + " binc " + std::to_string(i));
        std::string got;
        if (p.ReadUntil("bestmove ", READ_LIMIT_MS, &got) != ChildProcess::ReadResult::FOUND)
            return false;
        // The last "score cp N" / "score mate N" of the search.
        size_t at = got.rfind(" score ");
        if (at != std::string::npos) {
            std::istringstream info(got.substr(at + 7));
            std::string unit;
            int v = 0;
            if (info >> unit >> v)
                score = unit == "mate" ? (v < 0 ? -MATE_CP : MATE_CP) : v;
        }
        if (p.ReadUntil("\n", READ_LIMIT_MS, &got) != ChildProcess::ReadResult::FOUND)
            return false;
        std::istringstream in(got);
        in >> *best;
        return !best->empty();
    }

    int Score() const { return score; }  // of its last move, centipawns, its view

  private:
    bool Send(const std::string& line) { return p.Write(line + "\n"); }
    bool Wait(const std::string& word) {
        return p.ReadUntil(word, READ_LIMIT_MS) == ChildProcess::ReadResult::FOUND;
    }
    ChildProcess p;
    int score = 0;
};

struct NodeCount {
    uint64_t nodes = 0;
    int moves = 0;
    double least = 1e9;  // our least clock after a move of ours, seconds (clock-driven only)
    double last = 0;     // our clock after our last move (summed over the games in the total)
    int clocked = 0;     // games with a clock-driven `last`
};

// One player of a game: our engine or a UCI engine behind one interface.
class Side {
  public:
    virtual ~Side() = default;
    // Takes the opening moves (coordinates, blank-separated) without answering them.
    virtual void Opening(const std::vector<std::string>& moves) = 0;
    // Before the side's turn, off its clock: the clock or level lines.
    virtual bool Prepare(double white, double black) = 0;
    // The side's move in the game of `moveText`, whose last move `last` the other side played
    // ("" for none); the clocks in seconds.
    virtual bool Move(const std::string& moveText, const std::string& last, double white,
                      double black, std::string* move) = 0;
    virtual int Score() const = 0;   // of its last move, centipawns, its view
    virtual bool Paced() const = 0;  // plays a fixed level: cannot lose on time
};

class OurSide : public Side {
  public:
    OurSide(const Options& o) : level(o.level) {}
    bool Start(const std::string& path) { return e.Start(path); }
    void Opening(const std::vector<std::string>& moves) override {
        e.Command("r");  // force mode for the opening moves
        for (const std::string& m : moves)
            e.Feed(m, false, nullptr);
        e.Command("r");
    }
    bool Prepare(double white, double black) override { return e.SetClock(level, white, black); }
    bool Move(const std::string&, const std::string& last, double, double,
              std::string* move) override {
        return last.empty() ? e.Go(move) : e.Feed(last, true, move);
    }
    int Score() const override { return e.Score(); }
    bool Paced() const override { return !level.empty(); }
    const OurEngine& Engine() const { return e; }

  private:
    OurEngine e;
    std::string level;
};

class UciSide : public Side {
  public:
    UciSide(const Options& o) : inc(o.inc) {}
    bool Start(const std::string& path, int elo) { return e.Start(path, elo) && e.NewGame(); }
    void Opening(const std::vector<std::string>&) override {}
    bool Prepare(double, double) override { return true; }
    bool Move(const std::string& moveText, const std::string&, double white, double black,
              std::string* move) override {
        return e.Go(moveText, white, black, inc, move);
    }
    int Score() const override { return e.Score(); }
    bool Paced() const override { return false; }

  private:
    UciEngine e;
    double inc;
};

// The opening of game `index`: a line of the table (both games of a pair get the same one);
// from the table's second round on, followed by two or four plies chosen at random among the
// quiet moves that leave the moved piece safe, the same for both games of the pair.
std::vector<std::string> OpeningOf(int index) {
    constexpr int N = sizeof OPENINGS / sizeof *OPENINGS;
    int pair = index / 2;
    std::vector<std::string> moves;
    std::istringstream line(OPENINGS[pair % N]);
    for (std::string m; line >> m;)
        moves.push_back(m);
    if (pair < N)
        return moves;
    Position pos;
    for (const std::string& m : moves)
        pos.DoMove(ParseCoordinateMove(pos, m));
    uint64_t seed = 0x9E3779B97F4A7C15ULL * uint64_t(pair + 1);
    for (int extra = 2 + 2 * ((pair / N) % 2); extra > 0; --extra) {
        std::vector<Move> safe;
        for (const ScoredMove& m : MoveList(pos))
            if (!pos.IsCaptureOrPromotion(m.move) && SeeGe(pos, m.move, 0))
                safe.push_back(m.move);
        if (safe.empty())
            break;
        seed ^= seed >> 33;
        seed *= 0xFF51AFD7ED558CCDULL;
        seed ^= seed >> 29;
        Move mv = safe[seed % safe.size()];
        moves.push_back(MoveToCoordinate(mv));
        pos.DoMove(mv);
    }
    return moves;
}

double PlayMoves(const Options& o, int index, Side& ours, Side& them, std::string* how,
                 NodeCount* count);

// Plays one game; returns our score (1, 0.5, 0), or -1 when an engine failed to start.
double PlayGame(const Options& o, int index, std::string* how, NodeCount* count) {
    OurSide ours(o);
    if (!ours.Start(o.ours))
        return -1;
    double s;
    if (!o.baseline.empty()) {
        OurSide them(o);
        if (!them.Start(o.baseline))
            return -1;
        s = PlayMoves(o, index, ours, them, how, count);
    } else {
        UciSide them(o);
        if (!them.Start(o.opponent, o.elo))
            return -1;
        s = PlayMoves(o, index, ours, them, how, count);
    }
    count->nodes += ours.Engine().Nodes();
    count->moves += ours.Engine().Moves();
    return s;
}

double PlayMoves(const Options& o, int index, Side& ours, Side& them, std::string* how,
                 NodeCount* count) {
    Color ourColor = index % 2 ? BLACK : WHITE;
    Position pos;
    std::string moveText;
    std::vector<std::string> opening = OpeningOf(index);
    for (const std::string& m : opening) {
        pos.DoMove(ParseCoordinateMove(pos, m));
        moveText += (moveText.empty() ? "" : " ") + m;
    }
    ours.Opening(opening);
    them.Opening(opening);
    double clock[COLOR_NB] = {o.base, o.base};
    std::string lastMove;
    int ourScore = 0, theirScore = 0, behind = 0, ahead = 0, even = 0;
    while (true) {
        if (o.resign && behind >= 8) {
            *how = "adjudicated loss";
            return 0;
        }
        if (o.resign && ahead >= 8) {
            *how = "adjudicated win";
            return 1;
        }
        if (o.adjudicateDraws && even >= 16) {
            *how = "adjudicated draw";
            return 0.5;
        }
        GameStatus s = pos.Status();
        if (s == GameStatus::CHECKMATE) {
            *how = "mate";
            return pos.SideToMove() == ourColor ? 0 : 1;
        }
        if (s != GameStatus::ONGOING || pos.GamePly() > 400) {
            *how = "draw";
            return 0.5;
        }
        Color side = pos.SideToMove();
        Side& mover = side == ourColor ? ours : them;
        std::string move;
        bool ok = mover.Prepare(clock[WHITE], clock[BLACK]);
        long long t0 = NowMs();
        ok = ok && mover.Move(moveText, lastMove, clock[WHITE], clock[BLACK], &move);
        // A fixed level paces itself: only the clock-driven sides can lose on time.
        if (!mover.Paced()) {
            clock[side] -= (NowMs() - t0) / 1000.0;
            if (side == ourColor) {
                count->least = std::min(count->least, clock[side]);
                count->last = clock[side];
                count->clocked = 1;
            }
        }
        (side == ourColor ? ourScore : theirScore) = mover.Score();
        // Counted per ply, on the last scores of both sides.
        behind = ourScore <= -o.resign && theirScore >= o.resign ? behind + 1 : 0;
        ahead = ourScore >= o.resign && theirScore <= -o.resign ? ahead + 1 : 0;
        even = pos.GamePly() >= 80 && std::abs(ourScore) <= 20 && std::abs(theirScore) <= 20
                   ? even + 1
                   : 0;
        Move mv = ok ? ParseCoordinateMove(pos, move) : MOVE_NONE;
        if (!ok || mv == MOVE_NONE || clock[side] < 0) {
            *how = !ok ? (side == ourColor ? "no answer from ours" : "no answer from the opponent")
                   : mv == MOVE_NONE ? "illegal move " + move
                                     : "time";
            return side == ourColor ? 0 : 1;
        }
        clock[side] += o.inc;
        pos.DoMove(mv);
        moveText += (moveText.empty() ? "" : " ") + MoveToCoordinate(mv);
        lastMove = MoveToCoordinate(mv);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--ours")
            o.ours = v;
        else if (k == "--opponent")
            o.opponent = v;
        else if (k == "--elo")
            o.elo = std::atoi(v.c_str());
        else if (k == "--games")
            o.games = std::atoi(v.c_str());
        else if (k == "--first")
            o.first = std::max(0, std::atoi(v.c_str()));
        else if (k == "--prior") {
            std::istringstream counts(v);
            for (double c; counts >> c;)
                o.prior.push_back(c);
        } else if (k == "--base")
            o.base = std::atof(v.c_str());
        else if (k == "--inc")
            o.inc = std::atof(v.c_str());
        else if (k == "--concurrency")
            o.concurrency = std::max(1, std::atoi(v.c_str()));
        else if (k == "--name")
            o.name = v;
        else if (k == "--level")
            o.level = v;
        else if (k == "--resign")
            o.resign = std::atoi(v.c_str());
        else if (k == "--draw")
            o.adjudicateDraws = v == "1";
        else if (k == "--baseline")
            o.baseline = v;
        else if (k == "--sprt")
            o.sprt = std::sscanf(v.c_str(), "%lf,%lf", &o.elo0, &o.elo1) == 2 && o.elo0 < o.elo1;
        else if (k == "--alpha")
            o.alpha = std::atof(v.c_str());
        else if (k == "--beta")
            o.beta = std::atof(v.c_str());
        else if (k == "--trinomial")
            o.trinomial = v == "1";
    }
    if (o.ours.empty() || (o.opponent.empty() && o.baseline.empty())) {
        std::fprintf(stderr,
                     "usage: kestrix_match --ours PATH (--opponent PATH | --baseline PATH) "
                     "[--elo N] [--sprt ELO0,ELO1] ...\n");
        return 2;
    }
    std::atomic<int> next{o.first};
    std::mutex lock;
    double score = 0, sumSq = 0;
    int wins = 0, draws = 0, losses = 0, failed = 0;
    int oursOnTime = 0, theirsOnTime = 0;  // games lost on time
    NodeCount count;
    // The sequential test: outcome counts, lowest score first; the first game of each pair
    // waits in `firstOfPair` (-1: not finished, or failed) for its partner.
    std::vector<double> outcomes(o.trinomial ? 3 : 5, 0.0);
    if (!o.prior.empty()) {
        if (o.prior.size() != outcomes.size()) {
            std::fprintf(stderr, "--prior: %zu counts, the test has %zu outcomes\n", o.prior.size(),
                         outcomes.size());
            return 2;
        }
        outcomes = o.prior;
    }
    if (!o.trinomial && o.first % 2) {
        std::fprintf(stderr, "--first: %d splits a pair of games; give an even index\n", o.first);
        return 2;
    }
    std::vector<double> firstOfPair((o.first + o.games + 1) / 2, -1.0);
    std::atomic<bool> decided{false};
    std::string decision;
    auto sprtLine = [&](const char* verdict) {
        int n = 0;
        std::string counts;
        for (double c : outcomes) {
            n += int(c);
            counts += (counts.empty() ? "" : " ") + std::to_string(int(c));
        }
        double llr = sprt::LogLikelihoodRatio(outcomes, o.elo0, o.elo1);
        char buf[320];
        std::snprintf(buf, sizeof buf,
                      "SPRT [%.1f, %.1f] alpha %.2f beta %.2f, %s [%s] of %d %s: LLR %.2f "
                      "(%.2f, %.2f) %s",
                      o.elo0, o.elo1, o.alpha, o.beta, o.trinomial ? "trinomial" : "pentanomial",
                      counts.c_str(), n, o.trinomial ? "games" : "pairs", llr,
                      sprt::LowerBound(o.alpha, o.beta), sprt::UpperBound(o.alpha, o.beta),
                      verdict);
        return std::string(buf);
    };
    auto recordForSprt = [&](int g, double s) {
        if (o.trinomial) {
            outcomes[int(s * 2 + 0.5)] += 1;
        } else if (firstOfPair[g / 2] < 0) {
            firstOfPair[g / 2] = s;
            return;
        } else {
            outcomes[int((firstOfPair[g / 2] + s) * 2 + 0.5)] += 1;
        }
        double llr = sprt::LogLikelihoodRatio(outcomes, o.elo0, o.elo1);
        sprt::Decision d = sprt::Decide(llr, o.alpha, o.beta);
        if (d != sprt::Decision::CONTINUE && !decided) {
            decided = true;
            decision = sprtLine(d == sprt::Decision::H1 ? "H1 accepted" : "H0 accepted");
            std::printf("%s\n", decision.c_str());
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < o.concurrency; ++t) {
        threads.emplace_back([&] {
            for (int g; !decided && (g = next++) < o.first + o.games;) {
                std::string how;
                NodeCount c;
                double s = PlayGame(o, g, &how, &c);
                std::lock_guard<std::mutex> guard(lock);
                if (s < 0) {
                    ++failed;
                    if (o.sprt && !o.trinomial)
                        firstOfPair[g / 2] = 2;  // the pair cannot be counted
                    continue;
                }
                count.nodes += c.nodes;
                count.moves += c.moves;
                count.least = std::min(count.least, c.least);
                count.last += c.last;
                count.clocked += c.clocked;
                if (how == "time")
                    ++(s == 0 ? oursOnTime : theirsOnTime);
                score += s;
                sumSq += s * s;
                (s == 1 ? wins : s == 0 ? losses : draws)++;
                std::printf("game %2d (%s): %s (%s)\n", g + 1, g % 2 ? "black" : "white",
                            s == 1   ? "win"
                            : s == 0 ? "loss"
                                     : "draw",
                            how.c_str());
                if (o.sprt && (o.trinomial || firstOfPair[g / 2] < 2))
                    recordForSprt(g, s);
                std::fflush(stdout);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    int n = wins + draws + losses;
    if (n == 0) {
        std::printf("no game could be played (%d failed to start)\n", failed);
        return 1;
    }
    double p = score / n;
    double var = sumSq / n - p * p, se = std::sqrt(std::max(var, 0.0) / n);
    auto elo = [](double x) {
        x = std::clamp(x, 0.001, 0.999);
        return -400.0 * std::log10(1.0 / x - 1.0);
    };
    if (o.sprt) {
        if (decided)
            std::printf("%s (all games: below)\n", decision.c_str());
        else
            std::printf("%s\n", sprtLine("no decision within the game cap").c_str());
        if (!o.trinomial) {
            // The Elo estimate from the pairs, whose variance the interval honestly reflects.
            double pairs = 0, sum = 0, sq = 0;
            for (size_t i = 0; i < outcomes.size(); ++i) {
                double x = i / 4.0;  // a pair's mean score a game
                pairs += outcomes[i];
                sum += outcomes[i] * x;
                sq += outcomes[i] * x * x;
            }
            if (pairs > 0) {
                double m = sum / pairs, v = sq / pairs - m * m;
                double pse = std::sqrt(std::max(v, 0.0) / pairs);
                std::printf("pairs: score %.1f%%, Elo %+.1f (95%%: %+.1f .. %+.1f)\n", 100 * m,
                            elo(m), elo(m - 1.96 * pse), elo(m + 1.96 * pse));
            }
        }
    }
    std::printf(
        "%s at %.1f+%.2f: +%d =%d -%d of %d, score %.1f%%, Elo difference %+.0f "
        "(95%%: %+.0f .. %+.0f), ours %.0f nodes a move\n",
        o.name.c_str(), o.base, o.inc, wins, draws, losses, n, 100 * p, elo(p), elo(p - 1.96 * se),
        elo(p + 1.96 * se), count.moves ? double(count.nodes) / count.moves : 0.0);
    std::printf("losses on time: ours %d, the opponent's %d", oursOnTime, theirsOnTime);
    if (count.clocked)
        std::printf("; ours' least clock after a move %.3f s, after its last move %.2f s mean",
                    count.least, count.last / count.clocked);
    std::printf("\n");
    return 0;
}
