// Plays our engine, through its own protocol, against a UCI engine (Debian's stockfish with
// UCI_LimitStrength at a UCI_Elo, gnuchess in UCI mode, ...) at a time control with increment,
// several games at once, and prints the score and an Elo estimate.
//
// usage: kestrix_match --ours PATH --opponent PATH [--elo N] [--games N] [--base SECONDS]
//                      [--inc SECONDS] [--concurrency N] [--name TEXT] [--level LINES]
//                      [--resign CENTIPAWNS] [--draw 1]
// Each opening of the table below is played twice, once with each colour. Our engine gets the
// clock before each move as "ls1" and "w <white> <black>" (whole seconds, at least 1), or,
// with --level, those level lines instead (';' between lines, e.g. "ln2;v3": for calibrating
// the rated levels of `king`). The summary also gives our engine's mean nodes a move, which
// shows whether a level got the search it asks for.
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

#include "engine/movegen.h"
#include "engine/notation.h"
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
    std::string ours, opponent, name, level;
    int elo = 0, games = 40, concurrency = 4;
    double base = 10.0, inc = 0.1;
    // Adjudication (0 = off): a side both engines see at least `resign` centipawns behind for 4
    // moves each loses; from full move 40, both scores within 20 centipawns for 8 moves each
    // is a draw.
    int resign = 0;
    bool adjudicateDraws = false;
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
        if (!p.Start(path, {}))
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
};

double PlayMoves(const Options& o, int index, OurEngine& ours, UciEngine& them, std::string* how);

// Plays one game; returns our score (1, 0.5, 0), or -1 when an engine failed to start.
double PlayGame(const Options& o, int index, std::string* how, NodeCount* count) {
    OurEngine ours;
    UciEngine them;
    if (!ours.Start(o.ours) || !them.Start(o.opponent, o.elo) || !them.NewGame())
        return -1;
    double s = PlayMoves(o, index, ours, them, how);
    count->nodes += ours.Nodes();
    count->moves += ours.Moves();
    return s;
}

double PlayMoves(const Options& o, int index, OurEngine& ours, UciEngine& them, std::string* how) {
    Color ourColor = index % 2 ? BLACK : WHITE;
    Position pos;
    std::string moveText;
    std::istringstream opening(OPENINGS[(index / 2) % (sizeof OPENINGS / sizeof *OPENINGS)]);
    ours.Command("r");  // force mode for the opening moves
    for (std::string m; opening >> m;) {
        Move mv = ParseCoordinateMove(pos, m);
        pos.DoMove(mv);
        moveText += (moveText.empty() ? "" : " ") + m;
        ours.Feed(m, false, nullptr);
    }
    ours.Command("r");
    double clock[COLOR_NB] = {o.base, o.base};
    std::string lastTheirs;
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
        std::string move;
        long long t0 = NowMs();
        bool ok;
        if (side == ourColor) {
            ok = ours.SetClock(o.level, clock[WHITE], clock[BLACK]);
            t0 = NowMs();
            ok = ok && (lastTheirs.empty() ? ours.Go(&move) : ours.Feed(lastTheirs, true, &move));
        } else {
            ok = them.Go(moveText, clock[WHITE], clock[BLACK], o.inc, &move);
        }
        // A fixed level paces itself: only the clock-driven sides can lose on time.
        if (side != ourColor || o.level.empty())
            clock[side] -= (NowMs() - t0) / 1000.0;
        (side == ourColor ? ourScore : theirScore) = side == ourColor ? ours.Score() : them.Score();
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
        lastTheirs = side == ourColor ? "" : MoveToCoordinate(mv);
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
        else if (k == "--base")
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
    }
    if (o.ours.empty() || o.opponent.empty()) {
        std::fprintf(stderr, "usage: kestrix_match --ours PATH --opponent PATH [--elo N] ...\n");
        return 2;
    }
    std::atomic<int> next{0};
    std::mutex lock;
    double score = 0, sumSq = 0;
    int wins = 0, draws = 0, losses = 0, failed = 0;
    NodeCount count;
    std::vector<std::thread> threads;
    for (int t = 0; t < o.concurrency; ++t) {
        threads.emplace_back([&] {
            for (int g; (g = next++) < o.games;) {
                std::string how;
                NodeCount c;
                double s = PlayGame(o, g, &how, &c);
                std::lock_guard<std::mutex> guard(lock);
                if (s < 0) {
                    ++failed;
                    continue;
                }
                count.nodes += c.nodes;
                count.moves += c.moves;
                score += s;
                sumSq += s * s;
                (s == 1 ? wins : s == 0 ? losses : draws)++;
                std::printf("game %2d (%s): %s (%s)\n", g + 1, g % 2 ? "black" : "white",
                            s == 1   ? "win"
                            : s == 0 ? "loss"
                                     : "draw",
                            how.c_str());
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
    std::printf(
        "%s at %.1f+%.2f: +%d =%d -%d of %d, score %.1f%%, Elo difference %+.0f "
        "(95%%: %+.0f .. %+.0f), ours %.0f nodes a move\n",
        o.name.c_str(), o.base, o.inc, wins, draws, losses, n, 100 * p, elo(p), elo(p - 1.96 * se),
        elo(p + 1.96 * se), count.moves ? double(count.nodes) / count.moves : 0.0);
    return 0;
}
