// Remarks on the position: a clip (or a few that join into one sentence) chosen by the band in
// which a score falls, and in two bands a comment text on the node. Four procedures: the
// general remark on a user move after ply 20, the remarks after the user's and after the
// computer's best move, and the assessment of the engine's better line after a user mistake.
//
// Bands are tested from the top, each as written: the equal band is open at both ends, so a
// score of exactly T1 is spoken about as the row below it, and in AssessBetterLine -T1 as the
// row above it. A picked id 0 says nothing.
#pragma once

#include <cstdint>

#include "commentary/remark_tables.h"
#include "core/weighted_pick.h"

struct MoveRecord;
class SpoolQueue;

// Where remarks go.
class RemarkOutput {
  public:
    virtual ~RemarkOutput() = default;
    virtual void Clip(std::uint32_t code, std::uint16_t clip) = 0;       // 204 or 205
    virtual void Text(MoveRecord* node, const char* text) = 0;           // code 97
    virtual void Board(std::uint32_t code, MoveRecord* node) = 0;        // 213 before, 216 after
    virtual void ShowBestMoveUnlessBrief() {}                            // the engine's move
    virtual std::uint16_t Pick(int count, const WeightedEntry* table) {  // a weighted pick
        return WeightedPick(count, table);
    }
};

// Posts remarks as spool records (kind 1) to a queue; a refused record is dropped.
class SpoolRemarkOutput : public RemarkOutput {
  public:
    explicit SpoolRemarkOutput(SpoolQueue* queue) : m_queue(queue) {}
    void Clip(std::uint32_t code, std::uint16_t clip) override;
    void Text(MoveRecord* node, const char* text) override;
    void Board(std::uint32_t code, MoveRecord* node) override;

  private:
    SpoolQueue* m_queue;
};

class PositionRemarks {
  public:
    static constexpr std::size_t kMaxText = 51;  // the comment texts' buffer holds 51 characters

    // `t1` and `t2` as the judge has them now; `computerWhite` picks the clips and texts that
    // name the user's colour.
    PositionRemarks(RemarkOutput& out, float t1, float t2, bool computerWhite)
        : m_out(out), m_t1(t1), m_t2(t2), m_computerWhite(computerWhite) {}

    // On a user move N (score s, the user's side) from the position of node P.
    void CommentGeneralPosition(MoveRecord* N, MoveRecord* P, float s);
    // After the user's best move, on the best line's score b (the user's side).
    void RemarkOnUserBestMove(float b);
    // After the computer's best move, on b (the computer's side).
    void RemarkOnComputerBestMove(float b);
    // On the engine's better line after a user mistake, b the user's side (thorough only).
    void AssessBetterLine(float b);

    // The row (0 = the top) of the first three procedures' tables, and of AssessBetterLine's.
    int Band(float s) const;
    int BetterLineBand(float b) const;

  private:
    void Say(std::uint16_t clip, std::uint32_t code);
    std::uint16_t PickFrom(const remarks::List& list);
    void Expand(const remarks::BandRule& rule, std::uint16_t clip, std::uint32_t code);
    void RunBand(const remarks::BandRule& rule, MoveRecord* N, std::uint32_t code);
    void PostText(MoveRecord* N, unsigned id);

    RemarkOutput& m_out;
    float m_t1, m_t2;
    bool m_computerWhite;
};
