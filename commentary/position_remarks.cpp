/*
 * Turns a score into a short spoken remark, posted as event records. A public procedure maps the
 * score to a row number, takes that row from a constant table and draws clips from its weighted
 * lists; a drawn 0 stays silent. Three procedures share one interpreter for their rows, while the
 * better-line assessment walks its lists in order. Clips are posted in the order they are to be
 * heard, so the order of the calls makes the sentence.
 */
#include "commentary/position_remarks.h"

#include <iterator>
#include <memory>
#include <string>

#include "commentary/spool_queue.h"
#include "core/ui_hooks.h"
#include "resources/string_ids.h"

namespace {

using namespace remarks;

bool IsSideOpener(std::uint16_t clip) {
    return clip >= 5799 && clip <= 5802;
}

}  // namespace

// ---- Output to the spool -----------------------------------------------------------------------

namespace {
void PostEvent(SpoolQueue* queue, std::uint32_t code, std::uint16_t value, MoveRecord* node,
               const char* text) {
    // Without a queue the remark is dropped here, after its clips have already been drawn.
    if (!queue)
        return;
    auto r = std::make_unique<SpoolRecord>();
    r->kind = SpoolRecord::kEvent;
    r->code = code;
    r->value = value;
    r->nodeA = r->nodeB = r->commentNode = node;
    r->SetText(text);
    queue->Put(std::move(r));
}
}  // namespace

void SpoolRemarkOutput::Clip(std::uint32_t code, std::uint16_t clip) {
    PostEvent(m_queue, code, clip, nullptr, nullptr);
}

void SpoolRemarkOutput::Text(MoveRecord* node, const char* text) {
    PostEvent(m_queue, kCodeText, 0, node, text);
}

void SpoolRemarkOutput::Board(std::uint32_t code, MoveRecord* node) {
    PostEvent(m_queue, code, 0, node, nullptr);
}

// ---- The procedures ----------------------------------------------------------------------------

int PositionRemarks::Band(float s) const {
    const float t1 = m_t1, t2 = m_t2;
    if (s > 4.0f)
        return 0;
    if (s > 2.0f && s <= 4.0f)
        return 1;
    if (s > t2 && s <= 2.0f)
        return 2;
    if (s > t1 && s <= t2)
        return 3;
    if (s > -t1 && s < t1)
        return 4;
    // With thresholds 0.5 and 0.8, a score of 0.6 gives row 3 and 0.4 gives row 4, but exactly 0.5
    // lands here with -0.5.
    if ((s > -t2 && s <= -t1) || s == t1)
        return 5;
    if (s > -2.0f && s <= -t2)
        return 6;
    if (s > -4.0f && s <= -2.0f)
        return 7;
    if (s <= -4.0f)
        return 8;
    return -1;  // not a number
}

// Rows run the other way from Band, from worst to best: 3.0 is row 7 here and row 1 there.
int PositionRemarks::BetterLineBand(float b) const {
    const float t1 = m_t1, t2 = m_t2;
    if (b < -4.0f)
        return 0;
    if (b >= -4.0f && b < -2.0f)
        return 1;
    if (b >= -2.0f && b < -t2)
        return 2;
    if (b >= -t2 && b < -t1)
        return 3;
    if (b > -t1 && b < t1)
        return 4;
    if (b == -t1 || (b >= t1 && b < t2))
        return 5;
    if (b >= t2 && b < 2.0f)
        return 6;
    if (b >= 2.0f && b < 4.0f)
        return 7;
    if (b >= 4.0f)
        return 8;
    // Reached when b is not a number, as every comparison fails; the caller must test for it
    // before indexing the table.
    return -1;
}

void PositionRemarks::Say(std::uint16_t clip, std::uint32_t code) {
    if (clip)
        m_out.Clip(code, clip);
}

std::uint16_t PositionRemarks::PickFrom(const List& list) {
    // A list the rule leaves out has count 0 and yields silence without a draw.
    return list.count ? m_out.Pick(list.count, list.entries) : 0;
}

void PositionRemarks::PostText(MoveRecord* N, unsigned id) {
    std::string text = core::ResourceText(id);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    m_out.Text(N, text.c_str());
}

// Says `clip` and what it leads into: a side word and a degree, or a list of its own.
void PositionRemarks::Expand(const BandRule& rule, std::uint16_t clip, std::uint32_t code) {
    Say(clip, code);
    // Clip 5800 with side 5804 is followed by 5804 and a degree word, three clips in all.
    if (IsSideOpener(clip) && rule.side) {
        Say(rule.side, code);
        Say(PickFrom(rule.degree), code);
    } else if (clip && clip == rule.listClip) {
        Say(PickFrom(rule.list), code);
    }
}

void PositionRemarks::RunBand(const BandRule& rule, MoveRecord* N, std::uint32_t code) {
    const std::uint16_t first = PickFrom(rule.first);
    // The test for a nonzero clip matters: endClip defaults to 0, so an empty draw would otherwise
    // end here and skip the colour lists below.
    if (first && first == rule.endClip)
        return;
    if (!first) {
        const List& none = m_computerWhite ? rule.noneWhite : rule.noneBlack;
        const std::uint16_t clip = PickFrom(none);
        Say(clip, code);
        const unsigned text = m_computerWhite ? rule.textWhite : rule.textBlack;
        // The text goes out only together with a drawn clip, and the best-move remarks pass a null
        // node to get none.
        if (clip && text && N)
            PostText(N, text);
        return;
    }
    // The first clip is spoken before the second list is drawn, so it stands alone if that draw
    // gives 0.
    if (rule.then.count) {
        Say(first, code);
        Say(rule.before, code);
        Expand(rule, PickFrom(rule.then), code);
    } else {
        Expand(rule, first, code);
    }
    if (rule.textOnPick && N)
        PostText(N, rule.textOnPick);
    Say(PickFrom(rule.extra), code);
}

void PositionRemarks::CommentGeneralPosition(MoveRecord* N, MoveRecord* P, float s) {
    // Drawn before the score is looked at; a hit replaces the band remark entirely.
    if (const std::uint16_t look = PickFrom(L(kLook))) {
        // A look at the engine's move instead: the position before, the move, a word, after.
        Say(look, kCodeNotBrief);
        m_out.Board(kCodeBoardBefore, P);
        m_out.ShowBestMoveUnlessBrief();
        Say(PickFrom(L(kLookEnd)), kCodeNotBrief);
        m_out.Board(kCodeBoardAfter, N);
        return;
    }
    const int band = Band(s);
    if (band >= 0)
        RunBand(kGeneral[band], N, kCodeNotBrief);
}

void PositionRemarks::RemarkOnUserBestMove(float b) {
    const int band = Band(b);
    if (band >= 0)
        RunBand(kUserBest[band], nullptr, kCodeNotBrief);
}

void PositionRemarks::RemarkOnComputerBestMove(float b) {
    const int band = Band(b);
    if (band >= 0)
        RunBand(kComputerBest[band], nullptr, kCodeNotBrief);
}

void PositionRemarks::AssessBetterLine(float b) {
    const int band = BetterLineBand(b);
    if (band < 0)
        return;
    const BetterLineRule& rule = kBetterLine[band];
    // Rows with fewer than three lists leave the rest empty, which adds nothing.
    for (const List& step : rule.steps) {
        const std::uint16_t clip = PickFrom(step);
        Say(clip, kCodeThorough);
        // These two clips need a degree word after them: for b = 3.0, 5806 is followed by one of
        // 5809 to 5811, while 5847 stands alone.
        if (clip == 5907 || clip == 5806)
            Say(PickFrom(rule.degree), kCodeThorough);
    }
}
