// The game views shown beside the board, each in files of its own: the move list, the clocks,
// the variation list and the captured pieces.
#pragma once

#include "frames/captures_view.h"
#include "frames/clock_view.h"
#include "frames/move_list_view.h"
#include "frames/var_list_view.h"
