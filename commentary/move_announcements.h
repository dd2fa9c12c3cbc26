// The spoken announcement of each commented ply: a lead-in clip, the notation and the move, or
// the castling clips.
#pragma once

struct MoveRecord;

// A weighted lead-in (204), PlayedMoveSan (207) and the node's move (77).
void AnnounceMove(MoveRecord* node, int n);
// The castling clip by wing and side (204), the move (77), then the mate or check clip (204).
void AnnounceCastling(MoveRecord* node, int n);
