// The variation tree's figurine notation: each upper-case piece letter becomes its glyph code
// of the move's colour, everything else stays.
#include <gtest/gtest.h>

#include <string>

#include "frames/var_list_view.h"

namespace {

TEST(VarTreeFigurines, PieceLettersBecomeTheGlyphsOfTheirSide) {
    struct Case {
        int set;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {0, "Nf3",
         "\x83"
         "f3"},
        {1, "Nf6",
         "\x88"
         "f6"},
        {0, "BKNQR", "\x81\x82\x83\x84\x85"},
        {1, "BKNQR", "\x86\x87\x88\x89\x8A"},
        {0, "exd8=Q+", "exd8=\x84+"},
        {1, "O-O-O", "O-O-O"},  // castling's letter is no piece
        {0, "bknqr e4 P", "bknqr e4 P"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        CVarTreeCtrl::ToFigurineText(c.set, text.data());
        EXPECT_EQ(text, c.expected) << c.text << " set " << c.set;
    }
    CVarTreeCtrl::ToFigurineText(0, nullptr);  // no text: nothing happens
}

}  // namespace
