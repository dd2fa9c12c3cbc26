/*
 * Turns a choice of mode, size, board, pieces and viewpoint into a filled BoardConfig record, and
 * holds the tables that say which choices exist. IsOffered tests a choice's indexes against the
 * ranges and against OfferedBoards and OfferedPieces; BuildConfig then joins the tables' short
 * codes into folder, archive and bitmap names. BuildConfig indexes the tables without a test of
 * its own, so indexes have to be in range before it is called. The lineup functions at the end
 * turn a point or a set code into a row, and a row into an index of kPieces3D. Nothing here keeps
 * changing state, but row order matters, because choices and offer lists name rows by position.
 */
#include "board/board_sets.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace board_sets {

const std::array<Entry, 2> kModes = {{{"2D", ""}, {"3D", ""}}};
// The code serves both as a folder under "sets2d\" and as the middle part of the set name. The row
// number is what OfferedPieces switches on: 0 is tiny, 3 is large.
const std::array<Entry, 4> kSizes2D = {
    {{"tiny", "21"}, {"small", "29"}, {"medium", "37"}, {"large", "49"}}};
const std::array<Entry, 3> kSizes3D = {{{"small", "05"}, {"large", "09"}, {"super", "12"}}};
const std::array<Entry, 2> kStyles3D = {{{"fixed", ""}, {"variable", ""}}};
const std::array<Entry, 5> kPieces2D = {
    {{"Basic", "BA"}, {"Crystal", "FI"}, {"Staunton", "OS"}, {"Etched", "RL"}, {"Sculpted", "SC"}}};
// Carpet at index 4 has no row in kBoards3D, so from there on a board's index here is one higher
// than in the 3-D table: Jade is 9 here and 8 there. An index must not be carried from one mode to
// the other.
const std::array<Entry, 14> kBoards2D = {{{"Alder Wood", "AW"},
                                          {"Bird's Eye Maple", "BE"},
                                          {"Bronze", "BR"},
                                          {"Burled Wood", "BW"},
                                          {"Carpet", "CT"},
                                          {"Cherry Wood", "CW"},
                                          {"Classic Marble", "CM"},
                                          {"Deco", "DE"},
                                          {"Green Marble", "GM"},
                                          {"Jade", "JA"},
                                          {"Modern Marble", "MM"},
                                          {"Oak Wood", "OW"},
                                          {"Steel", "ST"},
                                          {"Tournament", "TO"}}};
// The codes must match those of kLineupRows, because PieceIndexOfRow joins the two tables by code.
// The names may differ, as "Nuts & Bolts" does.
const std::array<Entry, 11> kPieces3D = {{{"Black Forest", "BF"},
                                          {"Byzantium", "BY"},
                                          {"Camelot", "CA"},
                                          {"Golden Staunton", "MS"},
                                          {"Nuts & Bolts", "NU"},
                                          {"Rule Brittania", "RB"},
                                          {"Reverie", "RE"},
                                          {"Sahib", "SA"},
                                          {"Silk Road", "SR"},
                                          {"Classic Staunton", "ST"},
                                          {"Sultan", "SU"}}};
const std::array<Entry, 13> kBoards3D = {{{"Alder Wood", "AW"},
                                          {"Bird's Eye Maple", "BE"},
                                          {"Bronze", "BR"},
                                          {"Burled Wood", "BW"},
                                          {"Cherry Wood", "CW"},
                                          {"Classic Marble", "CM"},
                                          {"Deco", "DE"},
                                          {"Green Marble", "GM"},
                                          {"Jade", "JA"},
                                          {"Modern Marble", "MM"},
                                          {"Oak Wood", "OW"},
                                          {"Steel", "ST"},
                                          {"Tournament", "TO"}}};

const std::array<Preset, 10> kPresets = {{
    {"Queen's Quilt", 0, 3, 0, 0, 4, 1},
    {"Roaring Twenties", 1, 0, 0, 0, 6, 8},
    {"Ottoman Palace", 1, 0, 0, 0, 8, 1},
    {"Grand Chivalry", 1, 2, 0, 0, 7, 2},
    {"Woodcarver's Fantasy", 1, 0, 0, 0, 1, 7},
    {"Little Diagram", 0, 1, 0, 0, 15, 3},
    {"First Look", 1, 0, 0, 0, 4, 3},
    {"Mech Tech", 1, 0, 0, 0, 2, 4},
    {"Dreamland", 1, 0, 0, 0, 4, 6},
    {"Vellar's Marvel", 1, 0, 0, 0, 9, 9},
}};

namespace {

// Rows are the vertical positions, columns the horizontal ones. In each row the lowest index
// stands in the middle column, the next four run to the right, and the last four run from the
// middle to the left. The second and third rows are the first plus 9 and plus 18, so each index
// from 0 to 26 occurs once and ViewpointPosition can invert the table.
constexpr int kViewpoints[3][9] = {
    {8, 7, 6, 5, 0, 1, 2, 3, 4},
    {17, 16, 15, 14, 9, 10, 11, 12, 13},
    {26, 25, 24, 23, 18, 19, 20, 21, 22},
};

std::vector<int> All(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

// Clears the whole field before copying, so the text is always terminated and no stray bytes
// follow it when the record is later written out as raw memory. Text of N characters or more is
// cut to N - 1.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

}  // namespace

int SizeNumber3D(int size) {
    // The numeric form of the kSizes3D codes; an index outside the table gives 0.
    static const int kNumbers[3] = {5, 9, 12};
    return size >= 0 && size < 3 ? kNumbers[size] : 0;
}

std::vector<int> OfferedBoards(int kind, int size) {
    if (kind == 0)
        return All(14);
    if (kind == 2)
        return {4, 10};
    // Only the small size has every board. Other sizes get Bird's Eye Maple, Classic Marble and
    // Green Marble; the size's own range is tested in IsOffered, not here.
    return size == 0 ? All(13) : std::vector<int>{1, 5, 7};
}

std::vector<int> OfferedPieces(int kind, int size) {
    if (kind == 0) {
        // Tiny offers Basic and Etched, large offers Crystal, Staunton and Sculpted, and the two
        // sizes between offer all but Basic.
        switch (size) {
            case 0:
                return {0, 3};
            case 3:
                return {1, 2, 4};
            default:
                return {1, 2, 3, 4};
        }
    }
    if (kind == 2)
        return {1, 6, 9};
    // The larger perspective sizes are limited to Camelot, Golden Staunton, Sahib and Classic
    // Staunton.
    return size == 0 ? All(11) : std::vector<int>{2, 3, 7, 9};
}

int ViewpointIndex(int v, int h) {
    if (v < 1 || v > 3 || h < 1 || h > 9)
        return -1;
    // Positions count from 1, the table from 0: v = 2, h = 5 reads row 1, column 4 and gives 9.
    return kViewpoints[v - 1][h - 1];
}

// Searches the table for the index, so it stays the inverse of ViewpointIndex if the table
// changes. When nothing matches, *v and *h are left as they were.
bool ViewpointPosition(int index, int* v, int* h) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 9; ++column)
            if (kViewpoints[row][column] == index) {
                *v = row + 1;
                *h = column + 1;
                return true;
            }
    return false;
}

// Takes the viewpoint number, which is the index plus 1. Numbers 9, 18 and 27 are the leftmost
// column of kViewpoints (indexes 8, 17, 26); 5, 14 and 23 are the rightmost (indexes 4, 13, 22).
int DepthModeOfViewpoint(int number) {
    if (number == 9 || number == 18 || number == 27)
        return 1;
    if (number == 5 || number == 14 || number == 23)
        return 2;
    return 0;
}

bool IsOffered(const Choice& c) {
    if (c.kind < 0 || c.kind > 2)
        return false;
    if (c.kind == 0 && (c.size < 0 || c.size > 3))
        return false;
    if (c.kind == 1 && (c.size < 0 || c.size > 2))
        return false;
    // The viewpoint counts only for flying sets, and the size is not tested for them, since
    // neither offer list depends on it there.
    if (c.kind == 2 && (c.viewpoint < 0 || c.viewpoint > 26))
        return false;
    // The lists hold only valid table indexes, so a negative or too large board or piece index
    // fails the search and needs no range test.
    const std::vector<int> boards = OfferedBoards(c.kind, c.size);
    const std::vector<int> pieces = OfferedPieces(c.kind, c.size);
    auto has = [](const std::vector<int>& v, int x) {
        for (int i : v)
            if (i == x)
                return true;
        return false;
    };
    return has(boards, c.board) && has(pieces, c.pieces);
}

Built BuildConfig(const Choice& c, const std::string& description) {
    Built b;
    BoardConfig& r = b.record;
    r.kind = std::uint32_t(c.kind);
    b.previewFolder = "browse\\";
    std::string set, dataFile, boardBitmap;
    if (c.kind == 0) {
        const std::string style = kPieces2D[c.pieces].code, size = kSizes2D[c.size].code,
                          board = kBoards2D[c.board].code;
        // For pieces 2, size 2 and board 6 this gives "OS37CM", the stem of the archive and of the
        // piece bitmaps. The data file depends on the size alone, here "37.dat".
        set = style + size + board;
        dataFile = size + ".dat";
        boardBitmap = set + (c.colourVariant ? "c1.bmp" : ".bmp");
        // The preview shows the board in one fixed size from a shared archive, whatever size or
        // pieces were chosen.
        b.previewBitmap = board + (c.colourVariant ? "29c1.bmp" : "29.bmp");
        b.previewArchive = "2dstatmi.bag";
        Put(r.setFolder, "sets2d\\" + size + "\\" + style + "\\");
        Put(r.archive, set + ".bag");
        Put(r.description, description);
        r.tileSet = 5;
    } else if (c.kind == 1) {
        const std::string style = kPieces3D[c.pieces].code, size = kSizes3D[c.size].code,
                          board = kBoards3D[c.board].code;
        set = style + size + board;
        // Unlike a flat set, each perspective set has its own data file and also an offset file:
        // pieces 9, size 0 and board 5 give "ST05CM.dat" and "ST05CM.flt".
        dataFile = set + ".dat";
        boardBitmap = set + (c.colourVariant ? "C1.bmp" : ".bmp");
        b.previewBitmap = board + (c.colourVariant ? "05C1.bmp" : "05.bmp");
        b.previewArchive = "3dstatmi.bag";
        Put(r.setFolder, "sets3d\\" + size + "\\" + style + "\\");
        Put(r.archive, set + ".bag");
        Put(r.offsetFile, set + ".flt");
        Put(r.description, description);
        r.tileSet = std::uint32_t(SizeNumber3D(c.size));
    } else {
        char view[16];
        // File names use the number, not the index, in two digits: index 0 becomes "01", index 26
        // becomes "27".
        std::snprintf(view, sizeof view, "%.2d", (c.viewpoint + 1) % 100);
        const std::string style = kPieces3D[c.pieces].code;
        const char letter = kBoards3D[c.board].code[1];
        set = style + "F" + view;
        dataFile = std::string(view) + ".dat";
        boardBitmap = style + "F" + letter + view + (c.colourVariant ? "C1.bmp" : ".bmp");
        b.previewBitmap = std::string("F") + letter + view + ".bmp";
        b.previewArchive = "flyingmi.bag";
        Put(r.setFolder, "sets3d\\fly\\" + style + "\\");
        Put(r.archive, set + ".bag");
        Put(r.offsetFile, set + ".flt");
        Put(r.description, "3d custom board");
        r.tileSet = std::uint32_t(c.viewpoint + 1);
        // Only flying sets fill these two fields; for the other kinds they keep the zero from
        // record{}.
        r.copiedFiles = 1;
        r.depthMode = std::uint32_t(DepthModeOfViewpoint(c.viewpoint + 1));
    }
    r.colourVariant = c.colourVariant ? 1 : 0;
    Put(r.dataFile, dataFile);
    Put(r.boardBitmap, boardBitmap);
    b.prefix = set;
    // The letters fix the array order, with the king at 4 before the queen at 5. Even digits are
    // white and odd ones black, so "ST05CMp2.bmp" is the normal white pawn and "ST05CMp3.bmp" the
    // raised black one.
    for (int piece = 0; piece < 6; ++piece) {
        const char letter = "prnbkq"[piece];
        Put(r.whiteNormal[piece], set + letter + "2.bmp");
        Put(r.whiteRaised[piece], set + letter + "4.bmp");
        Put(r.blackNormal[piece], set + letter + "1.bmp");
        Put(r.blackRaised[piece], set + letter + "3.bmp");
    }
    return b;
}

const std::array<LineupRow, 11> kLineupRows = {{
    {"BF", "Black Forest", 5, 8},
    {"BY", "Byzantium", 2, 40},
    {"CA", "Camelot", 4, 75},
    {"ST", "Classic Staunton", 7, 110},
    {"MS", "Golden Staunton", 10, 145},
    {"NU", "Nuts and Bolts", 8, 183},
    {"RE", "Reverie", 9, 221},
    {"RB", "Rule Brittania", 6, 254},
    {"SA", "Sahib", 0, 294},
    {"SR", "Silk Road", 1, 336},
    {"SU", "Sultan", 3, 374},
}};

int LineupRowAt(int x, int y) {
    if (x < 6 || x > 101)
        return -1;
    // Box ends are inclusive, so y = 40 lies in both the first box (8 to 40) and the second (40 to
    // 72), and the first wins. A point in a gap, such as y = 73, gives -1.
    for (int row = 0; row < int(kLineupRows.size()); ++row) {
        const int top = kLineupRows[std::size_t(row)].top;
        if (y >= top && y <= top + 32)
            return row;
    }
    return -1;
}

int LineupRowOfCode(const std::string& code) {
    // The length test comes first because exactly two characters are read below. The casts keep
    // toupper within its defined range for characters with negative values.
    if (code.size() != 2)
        return -1;
    const char upper[3] = {char(std::toupper(static_cast<unsigned char>(code[0]))),
                           char(std::toupper(static_cast<unsigned char>(code[1]))), '\0'};
    for (int row = 0; row < int(kLineupRows.size()); ++row)
        if (std::strcmp(kLineupRows[std::size_t(row)].code, upper) == 0)
            return row;
    return -1;
}

int PieceIndexOfRow(int row) {
    if (row < 0 || row >= int(kLineupRows.size()))
        return -1;
    // The two tables are ordered differently, so the code is the link: row 3 is "ST", which is
    // index 9 in kPieces3D.
    for (int i = 0; i < int(kPieces3D.size()); ++i)
        if (std::strcmp(kPieces3D[std::size_t(i)].code, kLineupRows[std::size_t(row)].code) == 0)
            return i;
    return -1;
}

}  // namespace board_sets
