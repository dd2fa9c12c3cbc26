// The tuned evaluation: colour symmetry, the tuner's trace agreeing with what the engine
// computes, and the fit recovering known weights.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <thread>

#include "bench/eval_fit.h"
#include "engine/eval_tuned.h"
#include "engine/evaluate.h"

namespace {

using namespace chess;

// Openings, middle games with attacks on the king, passed pawns, drawish and opposite-bishop
// end games, castling and en passant rights.
const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP1Q1PP/R4R1K w - - 0 14",
    "6k1/5ppp/8/1P6/8/8/5PPP/6K1 b - - 0 40",
    "8/5pk1/6p1/3R4/8/6P1/5PK1/2r5 w - - 0 40",
    "8/4k3/8/3b4/8/2B5/4K3/8 w - - 0 60",
    "8/2b1k3/4p3/3pP3/3P1B2/4K3/8/8 b - - 0 50",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "2kr3r/ppp2ppp/2n5/2b1q3/4P1b1/2NP1N2/PPP2PPP/R1BQR1K1 w - - 0 12",
    "8/P7/8/8/8/8/5k2/K7 w - - 0 1",
};

// The same position with the colours exchanged and the board turned over.
std::string Mirror(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castle, ep, rest;
    in >> board >> side >> castle >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::stringstream rs(board);
    for (std::string r; std::getline(rs, r, '/');)
        ranks.insert(ranks.begin(), r);
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) {
        for (char c : ranks[i])
            out += std::isalpha(c) ? char(std::isupper(c) ? std::tolower(c) : std::toupper(c)) : c;
        if (i + 1 < ranks.size())
            out += '/';
    }
    std::string c2;
    for (char c : castle)
        c2 += c == '-' ? c : char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    std::string upper, lower;
    for (char c : c2)
        (std::isupper(c) ? upper : lower) += c;
    c2 = c2 == "-" ? "-" : upper + lower;
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return out + " " + (side == "w" ? "b" : "w") + " " + c2 + " " + ep + rest;
}

TEST(TunedEval, MirroredPositionsScoreTheSameForTheSideToMove) {
    EvalStyle style;
    style.tuned = true;
    for (const char* fen : POSITIONS) {
        Position a, b;
        ASSERT_TRUE(a.SetFen(fen)) << fen;
        ASSERT_TRUE(b.SetFen(Mirror(fen))) << Mirror(fen);
        EXPECT_EQ(Evaluate(a, style), Evaluate(b, style)) << fen;
    }
}

struct FeatureCase {
    const char* fen;
    int feature, count;
};
// Small positions that show one feature each, as White's net count.
const FeatureCase FEATURE_CASES[] = {
    {"4k3/8/8/8/8/8/6PP/5KNR w - - 0 1", tuned::TRAPPED_ROOK, 1},
    {"4k3/8/8/8/8/8/6PP/4K1NR w - - 0 1", tuned::TRAPPED_ROOK, 1},
    {"4k3/8/8/8/8/8/6PP/3K2NR w - - 0 1", tuned::TRAPPED_ROOK, 0},  // king on the queen side
    {"4k3/8/8/8/8/8/6PP/R4K2 w - - 0 1", tuned::TRAPPED_ROOK, 0},   // free on the rank
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", tuned::TRAPPED_BISHOP, 1},
    {"4k3/B7/8/1p6/8/8/8/4K3 w - - 0 1", tuned::TRAPPED_BISHOP, 0},
    {"4k3/8/8/3PP3/8/8/8/4K3 w - - 0 1", tuned::PASSED_CONNECTED + 4, 2},
    {"4k3/8/8/3P4/8/7P/8/4K3 w - - 0 1", tuned::PASSED_CONNECTED + 4, 0},
    {"4k3/8/4p3/8/3P4/4P3/8/4K3 w - - 0 1", tuned::CANDIDATE + 3, 1},
    {"4k3/8/2p1p3/8/3P4/4P3/8/4K3 w - - 0 1", tuned::CANDIDATE + 3, 0},  // two sentries
    {"4k3/8/8/8/8/8/8/K3R3 b - - 0 1", tuned::ON_KING_FILE, 1},
    {"4k3/8/8/8/8/8/8/K3Q3 b - - 0 1", tuned::ON_KING_FILE + 1, 1},
    {"7k/7p/8/8/8/8/8/K7 w - - 0 1", tuned::PAWNLESS_FLANK, 1},
    {"7k/7p/8/8/8/8/1P6/K7 w - - 0 1", tuned::PAWNLESS_FLANK, 0},
    {"4k3/8/8/8/8/8/8/R1N1K3 b - - 0 1", tuned::SPACE, 0},  // no pawns: same on both sides
    // 12 squares less d4, with d3 and d2 twice (13), against 12 less c5, e5 d4 attacks (10)
    {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", tuned::SPACE, 3},
    // Imbalance: products of counts, (knight, pawn) is the second pair, (rook, pawn) the seventh
    {"4k3/8/8/8/8/8/PP6/RN2K3 w - - 0 1", tuned::IMBALANCE_OURS + 1, 2},
    {"4k3/8/8/8/8/8/PP6/RN2K3 w - - 0 1", tuned::IMBALANCE_OURS + 0, 4},
    {"4k3/pp6/8/8/8/8/8/R3K3 w - - 0 1", tuned::IMBALANCE_THEIRS + 6, 2},
    {"4k3/pp6/8/8/8/8/8/R3K3 w - - 0 1", tuned::IMBALANCE_OURS + 0, -4},
};

int NetCount(const tuned::Trace& trace, int feature) {
    for (auto [f, n] : trace.counts)
        if (f == feature)
            return n;
    return 0;
}

// Each feature counted for White is counted for Black on the turned board, whatever the
// weights (zero for a feature before its first fit).
TEST(TunedEval, TraceCountsTurnOverWithTheBoard) {
    std::vector<const char*> fens(std::begin(POSITIONS), std::end(POSITIONS));
    for (const FeatureCase& c : FEATURE_CASES)
        fens.push_back(c.fen);
    for (const char* fen : fens) {
        Position a, b;
        ASSERT_TRUE(a.SetFen(fen));
        ASSERT_TRUE(b.SetFen(Mirror(fen)));
        tuned::Trace ta, tb;
        tuned::TraceEvaluate(a, ta);
        tuned::TraceEvaluate(b, tb);
        for (int f = 0; f < tuned::FEATURE_NB; ++f)
            EXPECT_EQ(NetCount(ta, f), -NetCount(tb, f)) << fen << " feature " << f;
    }
}

TEST(TunedEval, FeaturesCountWhatTheyName) {
    for (const FeatureCase& c : FEATURE_CASES) {
        Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen)) << c.fen;
        tuned::Trace trace;
        tuned::TraceEvaluate(pos, trace);
        EXPECT_EQ(NetCount(trace, c.feature), c.count) << c.fen;
    }
}

// The share of a lead kept: drawish material, opposite bishops, then by the leader's pawns.
TEST(TunedEval, ScaleFollowsMaterialAndTheLeadersPawns) {
    struct Case {
        const char* fen;
        int white, black;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 64, 64},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 8, 8},           // a lone knight
        {"4k3/5pp1/8/8/8/8/2PPP3/4K2R w - - 0 1", 54, 44},  // three pawns, two pawns
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 24, 8},          // a rook and no pawns
        {"4k3/2b1p3/8/8/8/8/3PB3/4K3 w - - 0 1", 32, 32},   // opposite bishops
    };
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen)) << c.fen;
        tuned::Trace trace;
        tuned::TraceEvaluate(pos, trace);
        EXPECT_EQ(trace.scale[WHITE], c.white) << c.fen;
        EXPECT_EQ(trace.scale[BLACK], c.black) << c.fen;
    }
}

// The tuner fits the trace's value: it must be the engine's own, up to the integer rounding.
TEST(TunedEval, TracedValueIsTheEnginesValue) {
    std::vector<std::array<double, 2>> w(tuned::FEATURE_NB);
    for (int f = 0; f < tuned::FEATURE_NB; ++f)
        w[f] = {double(tuned::WEIGHTS[f].mg), double(tuned::WEIGHTS[f].eg)};
    EvalStyle style;
    style.tuned = true;
    for (const char* fen : POSITIONS) {
        Position pos;
        ASSERT_TRUE(pos.SetFen(fen));
        tuned::Trace trace;
        tuned::TraceEvaluate(pos, trace);
        double white = tuned::TracedValue(trace, reinterpret_cast<const double(*)[2]>(w.data()));
        Value v = Evaluate(pos, style);
        EXPECT_NEAR(white, pos.SideToMove() == WHITE ? v : -v, 2.0) << fen;
    }
}

// The pawn and king terms are kept per pawn structure and king squares: positions that share
// them but not their pieces, one after the other in one thread, each get the trace's value.
TEST(TunedEval, PositionsSharingPawnsAndKingsGetTheirOwnValues) {
    std::vector<std::array<double, 2>> w(tuned::FEATURE_NB);
    for (int f = 0; f < tuned::FEATURE_NB; ++f)
        w[f] = {double(tuned::WEIGHTS[f].mg), double(tuned::WEIGHTS[f].eg)};
    const char* const sameStructure[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "r1b2rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "r1bq1rk1/pp3ppp/4pn2/3p4/2PP4/4P3/PP3PPP/R2QKB1R b KQ - 0 8",
        "5rk1/pp3ppp/4p3/3p4/2PP4/4P3/PP3PPP/4K2R w K - 0 20",
        "6k1/5ppp/8/1P6/8/8/5PPP/6K1 b - - 0 40",
        "6k1/5ppp/8/1P6/8/8/5PPP/3R2K1 b - - 0 40",
        "3r2k1/5ppp/8/1P6/8/8/5PPP/3R2K1 w - - 0 40",
        "3r2k1/5ppp/8/1P6/8/8/5PPP/3R1K2 w - - 0 40",  // another king square
    };
    EvalStyle style;
    style.tuned = true;
    std::thread([&] {
        for (int round = 0; round < 2; ++round) {
            for (const char* fen : sameStructure) {
                Position pos;
                ASSERT_TRUE(pos.SetFen(fen));
                tuned::Trace trace;
                tuned::TraceEvaluate(pos, trace);
                double white =
                    tuned::TracedValue(trace, reinterpret_cast<const double(*)[2]>(w.data()));
                Value v = Evaluate(pos, style);
                EXPECT_NEAR(white, pos.SideToMove() == WHITE ? v : -v, 2.0) << fen;
            }
        }
    }).join();
}

// The evaluation keeps the values it computed: what it gives again, after other positions and
// other positional weights, is what a fresh thread (an empty cache) computes.
TEST(TunedEval, CachedValuesMatchFreshOnes) {
    auto values = [](int positional) {
        std::vector<Value> v;
        EvalStyle style;
        style.tuned = true;
        style.positional[WHITE] = positional;
        for (const char* fen : POSITIONS) {
            Position pos;
            pos.SetFen(fen);
            v.push_back(Evaluate(pos, style));
        }
        return v;
    };
    std::vector<Value> fresh100, fresh40;
    std::thread([&] { fresh100 = values(100); }).join();
    std::thread([&] { fresh40 = values(40); }).join();
    ASSERT_NE(fresh100, fresh40);
    std::thread([&] {
        values(100);
        EXPECT_EQ(values(40), fresh40);
        EXPECT_EQ(values(100), fresh100);
    }).join();
}

// A synthetic set made from known weights: the fit finds K's effect and the weights again.
TEST(EvalFit, AdamRecoversKnownWeights) {
    const evalfit::Weights truth = {{100, 80}, {-30, 40}, {15, -25}};
    const double k = 0.01;
    std::mt19937 rng(5);
    evalfit::DataSet set;
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::pair<int16_t, int16_t>> counts;
        for (int16_t f = 0; f < 3; ++f)
            if (int16_t n = int16_t(int(rng() % 7) - 3))
                counts.push_back({f, n});
        int phase = int(rng() % 25);
        evalfit::DataSet one;
        one.Add(counts, phase, 64, 64, 0);
        double v = evalfit::Value(one, one.samples[0], truth);
        set.Add(counts, phase, 64, 64, evalfit::Sigmoid(k * v));
    }
    evalfit::Weights w(3, {0, 0});
    evalfit::AdamOptions o;
    o.epochs = 1500;
    o.rate = 1.0;
    double error = evalfit::Adam(set, w, k, o);
    EXPECT_LT(error, 1e-6);
    for (size_t f = 0; f < truth.size(); ++f)
        for (int h = 0; h < 2; ++h)
            EXPECT_NEAR(w[f][h], truth[f][h], 2.0) << f << " " << h;
    EXPECT_NEAR(evalfit::FitK(set, truth), k, 1e-4);
}

}  // namespace
