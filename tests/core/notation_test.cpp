/*
 * Checks the move text that FormatMoveSan writes into a fixed notation field. Each position is
 * built from a piece list by NodeOf, and a second MoveRecord is then made from it by a reply, by a
 * move code or as a game end. The formatter gets both records, because captures and rival pieces
 * can only be seen in the position before the move. The last test covers FormatEngineMoveSan,
 * which takes the move as text and writes its answer over the reply it was given.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/real_resources.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/ui_hooks.h"
#include "support/positions.h"

namespace {
// The notation a node gets when made from the engine's reply against the position.
std::string Notation(const char* pieces, const char* move, const char* reply) {
    // Upper-case letters are White's pieces and lower-case ones Black's, so "Pe4 pd5" is a white
    // pawn facing a black one.
    const MoveRecord before = NodeOf(pieces);
    MoveRecord node;
    node.InitFromReply(move, reply, before);
    char out[kNotationChars + 1];
    FormatMoveSan(node, before, out);
    return out;
}
}  // namespace

// A rival piece counts only if it can reach the target square: with the king on e1 the rook on h1
// cannot get to d1, so a1d1 is plain "Rd1". Between two knights the file letter is tried first, so
// g1 against d2 gives "Ngf3". On a shared file the letter tells nothing, so g1 against g5 gives
// "N1f3".
TEST(Notation, MovesAgainstPositions) {
    const struct {
        const char* name;
        const char* pieces;
        const char* move;
        // The closing marks come from the end of this text: "+" is check, "++" mate and "=Q" the
        // promoted piece. A bare "HUM" adds no mark.
        const char* reply;
        const char* expected;
    } cases[] = {
        {"pawn push", "Ke1 Pe2 ke8", "e2e4", "HUM e2-e4", "e4"},
        {"pawn capture", "Ke1 Pe4 pd5 ke8", "e4d5", "HUM e4-d5", "exd5"},
        {"black knight", "Ke1 ke8 nb8", "b8c6", "COMP 1...b8-c6", "Nc6"},
        {"knight alone", "Ke1 Ng1 ke8", "g1f3", "HUM g1-f3", "Nf3"},
        {"knight that cannot reach is no rival", "Ke1 Ng1 Nb1 ke8", "g1f3", "HUM", "Nf3"},
        {"two knights reach: file", "Ke1 Ng1 Nd2 ke8", "g1f3", "HUM", "Ngf3"},
        {"three knights: file and rank", "Ke1 Ng1 Nd2 Nh4 ke8", "g1f3", "HUM", "Ng1f3"},
        {"two knights on a file: rank", "Ke1 Ng1 Ng5 ke8", "g1f3", "HUM", "N1f3"},
        {"rooks on a rank", "Kf2 Ra1 Rh1 ke8", "a1d1", "HUM", "Rad1"},
        {"rook rival blocked", "Ke1 Ra1 Rh1 ke8", "a1d1", "HUM", "Rd1"},
        {"rooks on a file", "Kh2 Ra1 Ra3 ke8", "a1a2", "HUM", "R1a2"},
        {"rook capture with rival", "Kh2 Ra1 Rh4 ba4 ke8", "a1a4", "HUM a1-a4", "Raxa4"},
        {"rooks on a rank and a file", "Kh2 Ra1 Rd8 Rh4 ke6", "a1d1", "HUM", "Ra1d1"},
        {"queen rival behind another piece", "Kh2 Qd1 Qa7 Pb6 ke8", "d1d4", "HUM", "Qd4"},
        {"queen rival on a diagonal", "Kh2 Qd1 Qa7 ke8", "d1d4", "HUM", "Qdd4"},
        {"queen rival on a line", "Kh2 Qd1 Qh4 ke8", "d1d4", "HUM", "Qdd4"},
        {"queens on a file", "Kh2 Qd1 Qd7 ke8", "d1d4", "HUM", "Q1d4"},
        {"bishops on the same colour", "Kh2 Bb2 Bf6 ke8", "b2d4", "HUM", "Bbd4"},
        {"bishops on both colours", "Kh2 Bb2 Be4 ke8", "b2d4", "HUM", "Bd4"},
        {"king", "Ke1 ke8", "e1e2", "HUM", "Ke2"},
        {"king captures", "Ke1 pe2 ke8", "e1e2", "HUM", "Kxe2"},
        {"short castling", "Ke1 Rh1 ke8", "e1g1", "HUM e1-g1", "O-O"},
        {"long castling", "Ke1 ke8 ra8", "e8c8", "COMP 9...e8-c8", "O-O-O"},
        {"short castling with check", "Ke1 Rh1 kf8", "e1g1", "HUM e1-g1+", "O-O+"},
        {"en passant with check", "Ke1 Pe5 pd5 kc7", "e5d6", "HUM e5-d6+", "exd6ep+"},
        {"promotion", "Ke1 Pe7 kg7", "e7e8", "COMP 30 e7-e8=Q", "e8=Q"},
        {"promotion with check", "Ke1 Pe7 kg7", "e7e8", "COMP 30 e7-e8=N+", "e8=N+"},
        {"promotion with capture and mate", "Ke1 Pa7 rb8 kh8", "a7b8", "HUM a7-b8=Q++", "axb8=Q++"},
        {"mate", "Kg1 Qd1 kh8", "d1d8", "HUM d1-d8++", "Qd8++"},
        {"longest with capture and mate", "Kh2 Ng1 Nd2 Nh4 pf3 kh8", "g1f3", "HUM g1-f3++",
         "Ng1xf3++"},
    };
    for (const auto& c : cases) {
        // All rows share one expectation, so the name is what tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Notation(c.pieces, c.move, c.reply), c.expected);
    }
}

// No reply text exists here, so the piece must come from the move code, and its lower-case letter
// must come out as a capital.
TEST(Notation, PromotionLetterFromTheExtraText) {
    const MoveRecord before = NodeOf("Ke1 Pa7 rb8 kh8");
    MoveRecord node;
    node.InitFromMove("a7b8", before, kCodePromoteKnight);  // extra text 'n'
    char out[kNotationChars + 1];
    FormatMoveSan(node, before, out);
    EXPECT_STREQ(out, "axb8=N");
}

TEST(Notation, MarksAreEachTestedAndBounded) {
    const MoveRecord before = NodeOf("Kh2 Qd1 ke8");
    MoveRecord node;
    node.InitFromReply("d1d4", "HUM", before);
    node.flags |= kFlagMate | kFlagCheck;  // never set together by the parsers
    char out[kNotationChars + 1];
    FormatMoveSan(node, before, out);
    // Two plus signs for mate and one for check make three, which shows that neither flag hides
    // the other.
    EXPECT_STREQ(out, "Qd4+++");

    // The field holds eight characters: a longer text is cut, never overrun.
    const MoveRecord crowded = NodeOf("Kh2 Ng1 Nd2 Nh4 pf3 kh8");
    node.InitFromReply("g1f3", "HUM", crowded);
    node.flags |= kFlagMate | kFlagCheck;
    // The filler makes a missing terminator visible. Uncut, the text would be "Ng1xf3+++", nine
    // characters, so the last plus must give way to the closing zero.
    std::memset(out, 'z', sizeof out);
    FormatMoveSan(node, crowded, out);
    EXPECT_STREQ(out, "Ng1xf3++");
}

// With the program's own resource library: a text of its own that fits the notation field.
TEST(Notation, GameEndsUseTheirTexts) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    const MoveRecord current = NodeOf("Ke1 ke8");
    for (unsigned int id : {kTextResignation, kTextTimeLoss}) {
        const std::string text = resources.Text(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_LE(text.size(), kNotationChars) << id << " does not fit: " << text;
        MoveRecord node;
        // Clears the whole record first, so that a field the initialiser leaves alone holds zero
        // and not stack leftovers.
        std::memset(&node, 0, sizeof node);
        if (id == kTextResignation)
            node.InitResignation(false, current);
        else
            node.InitTimeLoss(true, current);
        char out[kNotationChars + 1];
        FormatMoveSan(node, current, out);
        EXPECT_EQ(out, text) << id;
    }
}

TEST(Notation, EngineMoveWrittenOverTheReplyBuffer) {
    // The buffer is input and output at once, so its "=Q++" must be read before "e8" is written
    // over it.
    char reply[32] = "e7e8=Q++";
    FormatEngineMoveSan("e7e8", reply, sizeof reply, NodeOf("Ke1 Pe7 kh7 nd8"));
    EXPECT_STREQ(reply, "e8=Q++");
    // Four bytes hold exactly "Nf3" and its zero. The cut text in the buffer does no harm, as the
    // move comes from the first argument.
    char small[4] = "g1f";
    FormatEngineMoveSan("g1f3", small, sizeof small, NodeOf("Ke1 Ng1 ke8"));
    EXPECT_STREQ(small, "Nf3");
}
