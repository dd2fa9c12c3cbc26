/*
 * Posts the announcement of a played move to the commentary spool, without speaking or waiting.
 * Both functions queue the lead-in or castling clip first and the four-character move after it;
 * the parity of n picks between odd and even clips.
 */
#include "commentary/move_announcements.h"

#include <cstring>

#include "commentary/judge_tables.h"
#include "commentary/spool_producers.h"
#include "core/commentary_state.h"
#include "core/move_record.h"

namespace {

// The zeroed fifth byte ends the text, since four characters are copied without a terminator.
void PostMoveText(MoveRecord* node) {
    char move[5] = {};
    std::memcpy(move, node->GetMoveText(), 4);
    PostSpoolText(kSpoolMove, move);
}

}  // namespace

void AnnounceMove(MoveRecord* node, int n) {
    const std::uint16_t id = clips::kAnnounceChoice.Pick() == 1
                                 ? clips::kAnnounceShared.Pick()
                                 : (n % 2 ? clips::kAnnounceOdd : clips::kAnnounceEven).Pick();
    // A draw of 0 means no lead-in clip.
    if (id)
        PostSpoolValue(kSpoolClip + kUnlessBrief, id);
    PostSpoolText(kSpoolSayText + kUnlessBrief, PlayedMoveSan);
    PostMoveText(node);
}

void AnnounceCastling(MoveRecord* node, int n) {
    const bool odd = n % 2 == 1;
    const std::uint16_t id = (node->GetFlags() & kFlagLongCastle)
                                 ? (odd ? clips::kLongCastleOdd : clips::kLongCastleEven)
                                 : (odd ? clips::kShortCastleOdd : clips::kShortCastleEven);
    PostSpoolValue(kSpoolClip + kUnlessBrief, id);
    PostMoveText(node);
    // Mate is tested first, so a move with both flags gets just the mate clip.
    if (node->GetFlags() & kFlagMate)
        PostSpoolValue(kSpoolClip + kUnlessBrief, clips::kMateMark);
    else if (node->GetFlags() & kFlagCheck)
        PostSpoolValue(kSpoolClip + kUnlessBrief, clips::kCheckMark);
}
