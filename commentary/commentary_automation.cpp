/*
 * Two read-only text commands report on the commentary: one joins its state variables into a line,
 * the other walks the game tree along the first children and writes out each ply with its
 * siblings. Both ignore their argument and read the shared state without a lock.
 */
#include "commentary/commentary_automation.h"

#include <cstdio>
#include <string>

#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "platform/afx/automation.h"

namespace {

std::string CommentaryStatus(const std::string&) {
    CChessApp& app = TheApp();
    return std::to_string(CommentaryRunning ? 1 : 0) + " " + std::to_string(CommentaryMode) + " " +
           std::to_string(app.m_analysedPly) + " " + std::to_string(app.m_publishedLineCount) +
           " " + std::to_string(CommentaryLevel);
}

// The moves of a side line from its first node down the first children.
std::string SideLine(const MoveRecord* first) {
    std::string moves;
    // Exactly four characters are taken from the move text, so nothing here depends on a
    // terminator.
    for (const MoveRecord* n = first; n; n = n->GetFirstChild())
        moves += (moves.empty() ? "" : " ") + std::string(n->GetMoveText(), 4);
    return moves;
}

// The loop follows first children, so the siblings after each node are all the other moves from
// the same position. Without a root, or with a root that has no child, the result is empty.
std::string LineComments(const std::string&) {
    std::string out;
    const MoveRecord* parent = GetLineNode(0);
    int ply = 1;
    for (const MoveRecord* node = parent ? parent->GetFirstChild() : nullptr; node;
         parent = node, node = node->GetFirstChild(), ++ply) {
        char score[32];
        std::snprintf(score, sizeof score, "%.2f", double(node->GetScore()));
        const char* comment = node->GetComment();
        out += std::to_string(ply) + " " + std::string(node->GetMoveText(), 4) + " " + score +
               " |" + (comment ? comment : "") + "|";
        for (const MoveRecord* c = node->GetNextSibling(); c; c = c->GetNextSibling())
            out += " [" + SideLine(c) + "]";
        out += "\t";
    }
    return out;
}

}  // namespace

void RegisterCommentaryAutomation() {
    win::RegisterAutomationCommand("commentary", CommentaryStatus);
    win::RegisterAutomationCommand("comments", LineComments);
}
