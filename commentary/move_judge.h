// The move judge: after a ply was ranked by the analysis engine, compares the played move's
// score with the engine's best line and speaks a verdict (clips, a verdict text and a
// better-move text written into the tree, the better line played out, spoken and added as a
// side line, remarks on the position). Runs on the commentary thread only.
//
// Scores are pawns from the view of the side that made the ply: N the ply's node (its score
// set), P the node before it; b is the best line's score.
#pragma once

#include <cstdint>

struct MoveRecord;

// The bands' thresholds. T1 (0.5 at start) is set by JudgeUserMove, T2 (0.8) by both judges;
// both keep their last value from call to call and from game to game.
extern float JudgeT1;
extern float JudgeT2;

// ---- The bands (pure) ----

enum class UserVerdict { kNone, kGeneralPosition, kSmallMistake, kMistake, kBigMistake, kBlunder };
enum class OpponentVerdict { kNone, kMistake, kBlunder };
// T1 and T2 of the user's ply p; the computer's T2 of ply p.
float UserT1At(int p);
float UserT2At(int p);
float OpponentT2At(int p);
// The verdict for error e = b - score with the thresholds t1, t2.
UserVerdict UserVerdictFor(int p, float e, float score, float b, float t1, float t2);
OpponentVerdict OpponentVerdictFor(float e, float score, float b, float t2);

// ---- The judges ----

// The best line: alternative 1 when it has a variation and alternative 0 scores no higher,
// else 0; the other alternative: 1 when it has a move and alternative 0 scores higher, else 0.
int IsSecondLineBetter();
int IsFirstLineBetter();
// p the ply, r the played move's index among the alternatives (-1 none). Returns the error.
float JudgeUserMove(int p, int r, MoveRecord* N, MoveRecord* P);
void JudgeOpponentMove(int p, int r, MoveRecord* N, MoveRecord* P);

// The user's mistake verdicts (one procedure over the member tables) and best move.
void CommentSmallMistake(int p, MoveRecord* N, MoveRecord* P);
void CommentMistake(int p, MoveRecord* N, MoveRecord* P);
void CommentBigMistake(int p, MoveRecord* N, MoveRecord* P);
void CommentBlunder(int p, MoveRecord* N, MoveRecord* P);
void CommentBestMove(MoveRecord* N);
// The computer's verdicts.
void CommentOpponentMistake(MoveRecord* N, MoveRecord* P);
void CommentOpponentBlunder(int p, MoveRecord* N, MoveRecord* P);
void CommentOpponentBestMove();

// Speaks the engine's move (castlings by their clips, else its notation) and plays it:
// codes 203, 206, 200; the unless-brief form 204, 207, 201.
void ShowBestMove();
void ShowBestMoveUnlessBrief();

// ---- The better line ----

// Writes the verdict onto N and the better-move text onto the line's first node, and from ply
// 14 on adds, plays and speaks the rest of the line (less its last word, unless that one
// mates). 1 when the whole line was posted.
int PostBetterLine(int p, const char* variation, MoveRecord* P, MoveRecord* N,
                   const char* verdictText, const char* betterText);
// Starts reading a variation: the cursor at its first word (null: none).
void SetPvCursor(const char* text);
// The variation's next word as a new last child of `parent` in the current tree; null when
// the cursor is at the end or the word does not hold two squares (which ends the line).
MoveRecord* NextPvMove(MoveRecord* parent);
// The word NextPvMove read last (at most 8 characters).
const char* PvWord();
void SpeakPvReply(MoveRecord* node, MoveRecord* previous);
void SpeakPvContinuation(int q, MoveRecord* node, MoveRecord* previous);
// The connector clip spoken last (65535 at start), and the reply flag.
std::uint16_t LastConnectorClip();
bool PvReplyFlag();

// ---- Remarks on the position (with the speech) ----
void CommentGeneralPosition(MoveRecord* N, MoveRecord* P);
void AssessBetterLine();
// The closing remarks of the user's and of the computer's best move, on the best line's b.
void RemarkUserBestMove(float b);
void RemarkOpponentBestMove(float b);
