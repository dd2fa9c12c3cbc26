// The tuned evaluation of queen's full-strength searches: every term is a count of a feature
// times a middle-game and an end-game weight from one table (engine/eval_weights.cpp, written
// by bench/eval_tuner.cpp), tapered by the material left and scaled down for drawish material.
// The same code either sums the weights or, for the tuner, records the counts (a trace), so
// the tuner fits exactly what the engine computes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/position.h"

namespace chess {

struct EvalStyle;

namespace tuned {

// Blocks of features: name, size. The index of a feature is its block's offset plus the case.
#define KESTRIX_EVAL_FEATURES(X)                                                                   \
    X(MATERIAL, 6)  /* by piece type (pawn .. queen) */                                            \
    X(PST_PAWN, 64) /* piece-square tables, squares from the owner's side */                       \
    X(PST_KNIGHT, 64)                                                                              \
    X(PST_BISHOP, 64)                                                                              \
    X(PST_ROOK, 64)                                                                                \
    X(PST_QUEEN, 64)                                                                               \
    X(PST_KING, 64)                                                                                \
    X(MOB_KNIGHT, 9) /* by the number of safe squares reached */                                   \
    X(MOB_BISHOP, 14)                                                                              \
    X(MOB_ROOK, 15)                                                                                \
    X(MOB_QUEEN, 28)                                                                               \
    X(KING_ZONE_ATTACK, 6)   /* squares of their king's zone attacked, by attacker type */         \
    X(KING_ATTACK_TABLE, 32) /* by the attack's weight, from two attackers on */                   \
    X(SAFE_CHECK, 6)         /* a safe checking move exists, by piece type */                      \
    X(SHIELD, 8)             /* own pawn ahead of the king: king's file or beside, by distance */  \
    X(STORM, 5)              /* enemy pawn on the king's files, by distance (4 = blocked) */       \
    X(KING_FILE, 2)          /* king's files with no pawn at all, with only enemy pawns */         \
    X(DOUBLED, 1)                                                                                  \
    X(ISOLATED, 1)                                                                                 \
    X(BACKWARD, 1)                                                                                 \
    X(PHALANX, 8)           /* by relative rank */                                                 \
    X(SUPPORTED, 8)         /* defended by a pawn, by relative rank */                             \
    X(PASSED, 8)            /* by relative rank */                                                 \
    X(PASSED_BLOCKED, 8)    /* its stop square occupied */                                         \
    X(PASSED_FREE, 8)       /* path empty and the stop square not attacked */                      \
    X(PASSED_OWN_KING, 8)   /* times the own king's distance to the stop square */                 \
    X(PASSED_THEIR_KING, 8) /* times their king's distance to the stop square */                   \
    X(UNSTOPPABLE, 1)       /* pawns only against it and its king outside the square */            \
    X(ROOK_OPEN, 1)                                                                                \
    X(ROOK_SEMI_OPEN, 1)                                                                           \
    X(ROOK_SEVENTH, 1)                                                                             \
    X(BISHOP_PAIR, 1)                                                                              \
    X(OUTPOST, 2)         /* knight, bishop */                                                     \
    X(THREAT_BY_PAWN, 6)  /* their piece attacked by our pawn, by its type */                      \
    X(THREAT_BY_MINOR, 6) /* ... by our knight or bishop */                                        \
    X(THREAT_BY_ROOK, 6)  /* ... by our rook */                                                    \
    X(HANGING, 1)         /* their piece attacked and not defended */                              \
    X(TEMPO, 1)                                                                                    \
    X(BISHOP_PAWNS, 1)       /* own pawns on the bishop's colour */                                \
    X(MINOR_BEHIND_PAWN, 1)  /* a pawn right in front of a knight or bishop */                     \
    X(ROOK_BEHIND_PASSER, 2) /* own rook or queen behind the passed pawn, their rook or queen */   \
    X(KING_ZONE_WEAK,                                                                              \
      1)              /* squares of their king's zone we attack that no pawn of theirs guards */   \
    X(PUSH_THREAT, 1) /* their pieces a safe pawn push would attack */                             \
    X(KING_ATTACKERS, 4)   /* pieces attacking their king's zone: 1, 2, 3, 4 or more */            \
    X(TRAPPED_ROOK, 1)     /* a rook with little room shut in on the back rank by its king */      \
    X(TRAPPED_BISHOP, 1)   /* a bishop on a7/h7 cut off by a pawn on b6/g6 */                      \
    X(PASSED_CONNECTED, 8) /* a passed pawn defended or flanked by an own pawn, by rank */         \
    X(CANDIDATE, 8)        /* open file ahead, as many helpers beside as sentries ahead */         \
    X(SPACE, 1)            /* safe central squares on the own side, behind own pawns twice */      \
    X(ON_KING_FILE, 2)     /* rook, queen on their king's file */                                  \
    X(PAWNLESS_FLANK, 1)   /* no pawn at all on the own king's flank */                            \
    X(IMBALANCE_OURS, 15) /* own counts of two types (pawn..queen, second <= first), multiplied */ \
    X(IMBALANCE_THEIRS, 15) /* own count of one type times their count of another (<= it) */

enum Block : int {
#define X(name, n) name##_START, name##_END = name##_START + (n)-1,
    KESTRIX_EVAL_FEATURES(X)
#undef X
        FEATURE_NB
};
#define X(name, n) constexpr int name = name##_START;
KESTRIX_EVAL_FEATURES(X)
#undef X

struct Weight {
    int16_t mg, eg;
};
// The tuned table (engine/eval_weights.cpp).
extern const Weight WEIGHTS[FEATURE_NB];

constexpr int PHASE_MAX = 24;
constexpr int SCALE_FULL = 64;

// What the evaluation counted: for each feature White's count minus Black's, the game phase
// (PHASE_MAX = all pieces on) and the scale for a lead of White and of Black.
struct Trace {
    std::vector<std::pair<int16_t, int16_t>> counts;  // (feature, net count), nonzero only
    int phase = 0;
    int scale[COLOR_NB] = {SCALE_FULL, SCALE_FULL};
};

// The value for the side to move, in centipawns (style: the positional weights and the noise).
Value Evaluate(const Position& pos, const EvalStyle& style);
// The feature counts of the position (White's point of view).
void TraceEvaluate(const Position& pos, Trace& trace);
// The value from White's point of view that the weights `w` give to a trace (what Evaluate
// returns for the position with the default style, up to the side to move's sign).
double TracedValue(const Trace& trace, const double (*w)[2]);

// The names of the blocks and their offsets, for the tuner's output.
struct BlockInfo {
    const char* name;
    int start, size;
};
extern const BlockInfo BLOCKS[];
extern const int BLOCK_NB;

}  // namespace tuned
}  // namespace chess
