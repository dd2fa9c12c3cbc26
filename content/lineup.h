// The piece-set lineup's data: "disc1/lineup.bag" with one "<code>lineup.bmp" per 3-D piece
// style (lower-case code): a 560 x 420 background that lists the eleven sets in their name
// boxes (x 6 to 101, each 32 high from its row's top) with this set's box lit, its name and
// its white and black pieces; and the descriptions "disc1/<code>.txt" from
// content/lineup/descriptions.txt.
#pragma once

#include <array>
#include <string>

#include "content/generator.h"
#include "content/sets2d.h"

namespace content {

// The lineup picture of row `row` of board_sets::kLineupRows, from the shade renders of its style's
// pieces (kinds in "prnbkq" order, normal pictures at even indexes).
Picture DrawLineupPicture(int row, const std::vector<Picture>& pieces);

void AddLineupJobs(Generator& generator);

}  // namespace content
