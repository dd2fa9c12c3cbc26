// How the board's print job lays its 20 lines on pages of a given height.
#include <gtest/gtest.h>

#include "board/board_print.h"

namespace {

// The expected counts fit the page height in lines less 7, with a floor of one: 30 gives 23, 9
// gives 2, 7 and 5 still give 1. Pages are the 20 lines divided by that, rounded up.
TEST(BoardPrint, PagesOfThirtyNineEightAndFiveLineHeights) {
    const int lineHeight = 50;
    const struct {
        int heights;
        int linesPerPage;
        int pages;
    } cases[] = {{30, 23, 1}, {9, 2, 10}, {8, 1, 20}, {5, 1, 20}, {7, 1, 20}};
    for (const auto& c : cases) {
        const PrintLayout layout = ComputePrintLayout(lineHeight, c.heights * lineHeight, 20);
        EXPECT_EQ(layout.linesPerPage, c.linesPerPage) << c.heights;
        EXPECT_EQ(layout.pages, c.pages) << c.heights;
    }
    // Nothing to print still makes one page.
    EXPECT_EQ(ComputePrintLayout(lineHeight, 30 * lineHeight, 0).pages, 1);
}

TEST(BoardPrint, EachPageTakesItsLinesAndTheLastPageTheRest) {
    const PrintLayout layout = ComputePrintLayout(10, 90, 20);  // two lines a page
    int first = 0, last = 0;
    PrintPageRange(layout, 20, 1, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    // Pages count from 1 and last is inclusive: page 10 starts at (10 - 1) * 2 = 18.
    PrintPageRange(layout, 20, 10, &first, &last);
    EXPECT_EQ(first, 18);
    EXPECT_EQ(last, 19);
    PrintPageRange(ComputePrintLayout(10, 1000, 20), 20, 1, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 19);
}

}  // namespace
