// The perspective and flying sets, rendered by render3d from the sheet's own tables
// (board/board_sets.h).
//
// - Fixed sets: "disc1/sets3d/<size>/<style>/<set>.bag" (the board "<set>.bmp", its labelled
//   variants "<set>C1.bmp" / "<set>C2.bmp", the 24 pieces), "<set>.dat" and "<set>.flt".
// - Flying sets: "disc1/sets3d/fly/<style>/" with "<style>F<vv>.bag", "<style>F<vv>.flt" and
//   "<vv>.dat"; one wood board per viewpoint.
// - Markers: "disc1/tiles/hs<nn>t.dat/.bag" and "disc1/tiles/flying/hsf<vv>t.dat/.bag".
// - Previews: "disc1/browse/3dstatmi.bag" and "flyingmi.bag"; "quick3d.cfg" ("First Look").
// Renders are cached in the work folder per (board or piece style, camera); the archives are
// assembled from the cache with each set's palette.
#pragma once

#include <string>

#include "content/generator.h"
#include "content/render3d.h"

namespace content {

// The 2-D board design a 3-D board index shows (the 3-D list has no carpet).
int Board2DOf3D(int board3d);
// The board design of the flying sets.
int FlyingBoard2D();

// The offset file text of six tables (file order bishop, king, knight, queen, pawn, rook) from
// the offsets of the kinds in "prnbkq" order.
std::string OffsetFileText(const std::array<int, 6>& offsets);

// The description text the sheet gives 3-D records (resource string 61500).
std::string Description3D(const Paths& paths);

void AddSet3DJobs(Generator& generator);

// Contact sheets of the 3-D sets, read back from the stage.
bool MakeSet3DSheets(const Paths& paths, const std::string& folder, std::string* error);

}  // namespace content
