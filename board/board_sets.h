// The board and piece sets the board properties sheet offers, as pure tables and functions:
// the lists' rows, which entries each mode and size offers, the presets, the flying viewpoint
// table, and the record a choice builds. The data generator makes its sets and "quick3d.cfg"
// from the same functions, so the sheet and the data cannot disagree.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "board/board_config.h"

namespace board_sets {

struct Entry {
    const char* name;
    const char* code;
};

extern const std::array<Entry, 2> kModes;      // "2D", "3D"
extern const std::array<Entry, 4> kSizes2D;    // "tiny" "21" ..
extern const std::array<Entry, 3> kSizes3D;    // "small" "05", "large" "09", "super" "12"
extern const std::array<Entry, 2> kStyles3D;   // "fixed", "variable"
extern const std::array<Entry, 5> kPieces2D;   // "Basic" "BA" ..
extern const std::array<Entry, 14> kBoards2D;  // "Alder Wood" "AW" ..
extern const std::array<Entry, 11> kPieces3D;  // "Black Forest" "BF" ..
extern const std::array<Entry, 13> kBoards3D;  // "Alder Wood" "AW" ..

// The size number of a 3-D size index (5, 9, 12).
int SizeNumber3D(int size);

// What the lists offer (table indexes, in list order) for a kind (0 flat, 1 perspective,
// 2 flying) and size index.
std::vector<int> OfferedBoards(int kind, int size);
std::vector<int> OfferedPieces(int kind, int size);

// A preset: the list positions it selects (mode, size, style, viewpoint list, board, pieces).
struct Preset {
    const char* name;
    int mode, size, style, viewpoint, board, pieces;
};
extern const std::array<Preset, 10> kPresets;

// The flying viewpoint index (0..26) of vertical position v (1..3) and horizontal h (1..9);
// -1 outside.
int ViewpointIndex(int v, int h);
// The positions (v, h) of a viewpoint index; false outside 0..26.
bool ViewpointPosition(int index, int* v, int* h);
// The depth mode of a flying viewpoint number (1..27): 1 for 9, 18, 27; 2 for 5, 14, 23; else 0.
int DepthModeOfViewpoint(int number);

// One choice of the sheet, by table indexes.
struct Choice {
    int kind = 1;       // 0 flat, 1 perspective, 2 flying
    int size = 0;       // size index of the kind's size table (unused when flying)
    int board = 0;      // index of the kind's board table
    int pieces = 0;     // index of the kind's piece table
    int viewpoint = 0;  // flying viewpoint index 0..26
    bool colourVariant = true;
};

struct Built {
    BoardConfig record{};
    std::string prefix;          // the set name the piece names are made from
    std::string previewFolder;   // "browse\"
    std::string previewArchive;  // "2dstatmi.bag", "3dstatmi.bag", "flyingmi.bag"
    std::string previewBitmap;
};

// The record of a choice. `description` is the text the record carries for flat and
// perspective sets (the resource texts 61499 and 61500); flying sets carry "3d custom board".
// The choice's indexes must lie in its tables.
Built BuildConfig(const Choice& choice, const std::string& description);
// Whether every index of the choice lies in its tables and the lists offer it.
bool IsOffered(const Choice& choice);

// The piece-set lineup: one row per set, in the order of its name boxes from the top; each row
// is one set (its picture and description by the lower-case code, its answer the code's index
// in the 3-D style list, its clip 8060 + the clip offset).
struct LineupRow {
    const char* code;
    const char* name;
    int clipOffset;
    int top;  // the name box's top y; the box is x 6..101, y top..top + 32, ends included
};
extern const std::array<LineupRow, 11> kLineupRows;
// The first row whose name box holds the point; -1 when none does.
int LineupRowAt(int x, int y);
// The row of a set code (upper or lower case); -1 when none.
int LineupRowOfCode(const std::string& code);
// The index in the 3-D style list of the row's set.
int PieceIndexOfRow(int row);

}  // namespace board_sets
