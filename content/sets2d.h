// The two-dimensional board and piece sets, drawn by code.
//
// Every set the board properties sheet offers in 2-D (piece style x size x board, as the
// sheet's lists allow) is one archive "<set>.bag" in "disc1/sets2d/<size>/<style>/", where the
// set name is style code + size code + board code ("OS37OW"). It holds the board bitmap
// "<set>.bmp" and its two colour variants "<set>c1.bmp" (labelled from White's side) and
// "<set>c2.bmp" (from Black's side), and the 24 piece bitmaps "<set><letter><n>.bmp" for the
// letters of "prnbkq": n = 2 white, 4 white raised, 1 black, 3 black raised.
//
// All pictures are 8-bit and share one palette layout (Palette2D): a few fixed entries that
// every board has (the transparent key, black, white, the marker and highlight colours), two
// ramps for the set's white and black pieces and three for the board's light squares, dark
// squares and frame. So the pieces, the markers of "tiles.bag" and "null.bmp" of "gfx.bag" can
// be copied byte for byte onto any board. Every sprite's top-left pixel is the transparent key.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "content/generator.h"
#include "platform/win/types.h"

namespace content {

// A size of the 2-D sets and the board layout the board view uses for it.
struct Size2D {
    const char* name;  // "tiny"
    const char* code;  // "21": also the leading number of the set's data file name
    int square;        // square width and height
    int xOffset, yOffset, origin, markerShift;
};
struct Code2D {
    const char* name;
    const char* code;
};

extern const std::array<Size2D, 4> kSizes2D;
extern const std::array<Code2D, 5> kPieceStyles2D;
extern const std::array<Code2D, 14> kBoards2D;

// The piece styles (indexes of kPieceStyles2D) the sheet offers at size index `size`.
std::vector<int> OfferedStyles2D(int size);

// Fixed palette entries, the same in every picture of the 2-D sets.
enum : BYTE {
    kIndexKey = 0,  // transparent: never used inside a picture
    kIndexBlack = 1,
    kIndexWhite = 2,
    kIndexMarker = 3,
    kIndexMarkerDark = 4,
    kIndexRed = 5,
    kIndexRedDark = 6,
    kIndexHalo = 7,
    kRampLength = 48,
    kRampWhitePieces = 16,
    kRampBlackPieces = kRampWhitePieces + kRampLength,
    kRampLight = kRampBlackPieces + kRampLength,
    kRampDark = kRampLight + kRampLength,
    kRampFrame = kRampDark + kRampLength,
};

// An 8-bit picture, rows top-down, with its 256-entry palette (0x00RRGGBB).
struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    std::array<DWORD, 256> palette{};
    BYTE& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    BYTE At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The palette of piece style `style` on board `board` (either may be -1: neutral ramps).
std::array<DWORD, 256> Palette2D(int style, int board);

// The set name, its archive's stage path and the board and piece member names.
std::string SetName2D(int size, int style, int board);
std::string SetArchivePath2D(int size, int style, int board);  // "disc1/sets2d/37/OS/OS37OW.bag"
// Member of the piece of table index `piece` (order "prnbkq") in picture `n` (1..4).
std::string PieceMember2D(const std::string& set, int piece, int n);

// Pictures. `variant`: 0 plain, 1 labelled from White's side, 2 from Black's.
Picture DrawBoard2D(int size, int board, int style, int variant);
// `piece` in the order "prnbkq"; `black` and `raised` choose the picture.
Picture DrawPiece2D(int size, int style, int board, int piece, bool black, bool raised);
// The square marker for size index `size` ("tile<code>.bmp").
Picture DrawMarker2D(int size);
Picture DrawNullPicture();
Picture DrawDialogBackground();  // "jazzman.bmp", 640 x 480

// The BMP member of a picture, through the program's own bitmap writer.
std::vector<BYTE> EncodePicture(const Picture& picture);

// Archive images.
std::vector<BYTE> BuildSetArchive2D(int size, int style, int board);
std::vector<BYTE> BuildTilesArchive();      // "tile21.bmp" .. "tile49.bmp"
std::vector<BYTE> BuildGfxArchive();        // "null.bmp", "jazzman.bmp", "sprite.bmp"
std::vector<BYTE> BuildPreviewArchive2D();  // "<board>29.bmp", "<board>29c1.bmp"

// The 736-byte board configuration record of a 2-D set, as the properties sheet builds it.
constexpr std::size_t kBoardConfigSize = 736;
std::array<BYTE, kBoardConfigSize> BoardConfig2D(int size, int style, int board,
                                                 bool colourVariant);
// The installed default: medium Staunton pieces on oak, labelled.
std::array<BYTE, kBoardConfigSize> DefaultBoardConfig2D();

// Adds the jobs of every 2-D set, "tiles.bag", "gfx.bag", the sheet's 2-D preview archive and
// "quick2d.cfg" (install folder, and on disc 2 from where the board view reinstalls it).
void AddSet2DJobs(Generator& generator);

// Contact sheets: one PNG per piece style, one of the boards, one of markers and "gfx.bag",
// made from the staged archives through the program's readers.
bool MakeSet2DSheets(const Paths& paths, const std::string& folder, std::string* error);

}  // namespace content
