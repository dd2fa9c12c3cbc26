// BoardConfig: one board and piece set as stored in "quick2d.cfg" / "quick3d.cfg": how the board
// is drawn, where its pictures live and the names of the board and piece bitmaps. The record is
// a raw 736-byte little-endian block with NUL-terminated text fields.
#pragma once

#include <cstddef>
#include <cstdint>

enum BoardKind : std::uint32_t {
    kBoardFlat = 0,         // two-dimensional
    kBoardPerspective = 1,  // three-dimensional
    kBoardFlying = 2,       // one of the fixed viewpoints
};

#pragma pack(push, 1)
struct BoardConfig {
    std::uint32_t kind;           // BoardKind
    std::uint32_t tileSet;        // 3-D size number or flying viewpoint; unused in 2-D
    std::uint32_t depthMode;      // piece stacking: 0 by rank, 1 and 2 by file
    std::uint32_t colourVariant;  // the board bitmap name carries "c1"/"C1"
    std::uint32_t flipped;        // seen from Black's side (kept by the 3-D geometry)
    std::uint32_t copiedFiles;    // flying sets: files copied into the install folder
    std::uint32_t offsetTables;   // the piece offset file was read
    char setFolder[260];          // relative to the data folder, ends with a backslash
    char archive[14];             // the ".bag" with the board and piece bitmaps
    char dataFile[14];            // "21.dat" .. "49.dat" in 2-D: its number gives the tile size
    char boardBitmap[28];
    char offsetFile[14];      // ".flt"; empty in 2-D
    char whiteNormal[6][14];  // pawn, rook, knight, bishop, king, queen
    char whiteRaised[6][14];
    char blackNormal[6][14];
    char blackRaised[6][14];
    char description[42];
};
#pragma pack(pop)

static_assert(sizeof(BoardConfig) == 736);
static_assert(offsetof(BoardConfig, setFolder) == 28);
static_assert(offsetof(BoardConfig, archive) == 288);
static_assert(offsetof(BoardConfig, dataFile) == 302);
static_assert(offsetof(BoardConfig, boardBitmap) == 316);
static_assert(offsetof(BoardConfig, offsetFile) == 344);
static_assert(offsetof(BoardConfig, whiteNormal) == 358);
static_assert(offsetof(BoardConfig, whiteRaised) == 442);
static_assert(offsetof(BoardConfig, blackNormal) == 526);
static_assert(offsetof(BoardConfig, blackRaised) == 610);
static_assert(offsetof(BoardConfig, description) == 694);

// The record comes from files on disk: its names are outside input.
// Cuts every text field at its last byte, so each is a terminated string.
void TerminateTextFields(BoardConfig* config);
// A file name without folders ("x.bag"): no separator, no drive, not "." or "..".
bool IsPlainFileName(const char* name);
// A relative folder that stays below its base: no leading separator, drive or ".." part.
bool IsInsideFolder(const char* relative);
// The set folder and the archive, data and offset file names all stay inside the set folder.
bool IsSafeConfig(const BoardConfig& config);
