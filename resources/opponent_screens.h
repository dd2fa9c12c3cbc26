// The layout of the opponent screens: the hot areas of the chooser, the characters' rectangles
// on the character tree, the card's and the category pages' buttons, and the sizes of their
// pictures. The data generator draws the pictures of the screens' archive (string 61653) from
// these numbers and the screens test their clicks against the same numbers, so pictures and
// hot areas cannot drift apart.
//
// Rectangles are (x, y, width, height) in picture coordinates.
#pragma once

#include <array>

namespace opponent_screens {

struct Area {
    int x, y, width, height;
};

// One row of the opponent table: rows 0-3 are the categories (no rectangle), 4-8 the royal
// characters, 9-28 the twenty characters of the tree. The card picture is the stem with its
// first letter replaced by 't' ("bqueen" -> "tqueen.bmp"); the card's three buttons are named
// with '1', '2' and '3' in its place. Voice: the card plays clip 8080 + offset (-1: none).
struct Row {
    const char* name;
    const char* stem;
    Area tree;
    int voiceOffset;
    int typeId;
};

inline constexpr int kRows = 29;
inline constexpr int kFirstCharacter = 4;    // the first row with a rectangle
inline constexpr int kFirstOfTheTwenty = 9;  // the royal rows come before

inline constexpr std::array<Row, kRows> kTable = {{
    {"Virtual", "opptree", {0, 0, 0, 0}, 0, 0},
    {"Auto", "auto", {0, 0, 0, 0}, 0, 0},
    {"Lab", "lab", {0, 0, 0, 0}, 0, 0},
    {"Internet", "net", {0, 0, 0, 0}, 0, 0},
    {"The Kestrix Queen", "bqueen", {223, 109, 134, 168}, 1, 0},
    {"The Kestrix King", "bking", {65, 109, 136, 168}, 0, 1},
    {"The Princess", "bprinces", {282, 302, 108, 108}, 3, 2},
    {"The Prince", "bprince", {36, 303, 108, 108}, 2, 3},
    {"The Nobles", "bnobles", {159, 303, 108, 108}, 4, 4},
    {"The Abbot", "babbot", {32, 646, 62, 62}, -1, 8},
    {"Ace", "bace", {255, 574, 62, 62}, -1, 9},
    {"The Alien", "balien", {329, 720, 62, 62}, -1, 10},
    {"The Banker", "bbanker", {106, 574, 62, 62}, -1, 11},
    {"Betty", "bbetty", {106, 646, 62, 62}, -1, 12},
    {"The Boxer", "bboxer", {181, 647, 62, 62}, -1, 13},
    {"Cactus Sally", "bsally", {106, 502, 62, 62}, -1, 14},
    {"The Englishman", "benglish", {254, 502, 62, 62}, -1, 15},
    {"The Gorilla", "bgorilla", {106, 794, 62, 62}, -1, 16},
    {"The Jazzman", "bjazzman", {330, 502, 62, 62}, -1, 17},
    {"Katie", "bkatie", {32, 574, 62, 62}, -1, 18},
    {"Bobby", "bbobby", {330, 574, 62, 62}, -1, 19},
    {"The Monster", "bmonster", {180, 574, 62, 62}, -1, 20},
    {"Ms. Bizby", "bmsbizby", {330, 647, 62, 62}, -1, 21},
    {"The Pirate", "bpirate", {180, 720, 62, 62}, -1, 22},
    {"The Robot", "brobot", {330, 794, 62, 62}, -1, 23},
    {"The Samurai", "bsamurai", {106, 720, 62, 62}, -1, 24},
    {"The Scientist", "bscient", {180, 502, 62, 62}, -1, 25},
    {"The Sea Captain", "bseacapt", {254, 647, 62, 62}, -1, 26},
    {"The Street Rat", "bstrat", {181, 794, 62, 62}, -1, 27},
}};

// ---- The chooser ("layout1.bmp", 640 x 480) --------------------------------------------------
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr Area kChooserVirtual{164, 17, 288, 249};
inline constexpr Area kChooserAuto{3, 134, 155, 169};
inline constexpr Area kChooserLab{458, 132, 156, 171};
inline constexpr Area kChooserInternet{170, 275, 278, 137};
// "Cancel.bmp": two cells of 85 x 52 at (500, 346); its hot area is the upper cell's.
inline constexpr Area kChooserCancel{500, 346, 85, 52};

// ---- The tree and the cards (400 x 920, scrolled by 440 in a 480-high window) ----------------
inline constexpr int kTreeWidth = 400;
inline constexpr int kTreeHeight = 920;
inline constexpr int kScrollRange = 440;
// The card's three buttons (back, choose, help) in layout mode 0: two cells of 65 x 30 each.
inline constexpr std::array<Area, 3> kCardButtons = {
    {{57, 356, 65, 30}, {152, 356, 65, 30}, {247, 356, 65, 30}}};

// ---- The category pages ("auto.bmp", "lab.bmp", "net.bmp", 640 x 480) ------------------------
// Buttons 1, 2 and 3 (ids 100, 103, 102) have their corners at y 433 and these x; mode 2 is
// the laboratory page. Their hot areas are fixed.
inline constexpr int kCategoryButtonY = 433;
inline constexpr std::array<int, 3> kCategoryButtonX = {52, 150, 248};
inline constexpr std::array<int, 3> kCategoryButtonXLab = {45, 147, 248};
inline constexpr std::array<Area, 3> kCategoryHotAreas = {
    {{63, 440, 70, 34}, {162, 440, 72, 34}, {262, 440, 70, 36}}};
// Each cell of a category button: wide and high enough to hold its hot area from either corner.
inline constexpr int kCategoryButtonWidth = 96;
inline constexpr int kCategoryButtonHeight = 46;

}  // namespace opponent_screens
