// The main window's stored placement text: every rectangle it writes reads back the same, and
// text that is not a rectangle is refused rather than half-read.
#include <gtest/gtest.h>

#include "frames/main_frame.h"

namespace {

TEST(MainFramePlacement, RectanglesOfAnySizeReadBackUnchanged) {
    struct Case {
        RECT rect;
        const char* text;
    };
    // Each number is zero-padded to at least four characters, the minus sign included, so -8
    // becomes "-008" and 130 becomes "0130"; wider values such as -32000 print whole, so the
    // fields have no fixed width.
    const Case cases[] = {
        {{130, 70, 830, 570}, "0130 0070 0830 0570"},
        {{-999, -8, 9999, 0}, "-999 -008 9999 0000"},
        {{-1000, -32000, 10000, 12345}, "-1000 -32000 10000 12345"},
        {{INT32_MIN, -5, INT32_MAX, 99999}, "-2147483648 -005 2147483647 99999"},
    };
    for (const Case& c : cases) {
        std::string text = CMDIRememberFrame::FormatRect(c.rect);
        EXPECT_EQ(text, c.text);
        // These starting values occur in no case, so a field that ParseRect left unwritten would
        // fail its comparison.
        RECT back{1, 2, 3, 4};
        ASSERT_TRUE(CMDIRememberFrame::ParseRect(text, &back)) << text;
        EXPECT_EQ(back.left, c.rect.left) << text;
        EXPECT_EQ(back.top, c.rect.top) << text;
        EXPECT_EQ(back.right, c.rect.right) << text;
        EXPECT_EQ(back.bottom, c.rect.bottom) << text;
    }
}

TEST(MainFramePlacement, TextThatIsNotARectangleIsRefusedAndLeavesItAlone) {
    // Too few or too many numbers, stray letters, then values one past either end of the 32-bit
    // range and one too big even for 64 bits.
    for (const char* text :
         {"", "0130 0070 0830", "0130 0070 0830 0570 0001", "a b c d", "0130 0070 0830 05x0",
          "0 0 2147483648 0", "0 -2147483649 0 0", "0 0 99999999999999999999 0"}) {
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(CMDIRememberFrame::ParseRect(text, &r)) << '"' << text << '"';
        // Several texts begin with a valid number, so left would change here if fields were stored
        // before all four had parsed.
        EXPECT_EQ(r.left, 1) << text;
        EXPECT_EQ(r.bottom, 4) << text;
    }
}

}  // namespace
