// Editing a move's comment: the comment dialog for a record of the game tree, then the views
// that show comments are refreshed.
#pragma once

struct MoveRecord;

void EditMoveComment(MoveRecord* node);
