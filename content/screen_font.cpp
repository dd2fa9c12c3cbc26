/*
 * Draws short texts straight into a QImage from a constant table of 5 x 7 bitmaps, with no painter
 * and no system font. DrawText looks each character up with Find, turns its set cells into scale x
 * scale blocks and moves on by the six-cell step that TextWidth counts. DrawTextCentred and
 * DrawParagraph place text by that measured width, so the step and the width formula must change
 * together. Nothing is kept between calls.
 */
#include "content/screen_font.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace content {

namespace {

// Rows run from top to bottom. DrawText reads kGlyphWidth characters of each without checking its
// length, so every row string must be five characters long.
struct Glyph {
    char ch;
    const char* rows[kGlyphHeight];
};

// '#' is a set pixel.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
};

// A linear search on the upper-case form; null means no glyph, which is also how a space comes out
// blank. The cast matters because toupper is undefined for negative char values.
const Glyph* Find(char c) {
    const char up = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.ch == up)
            return &g;
    return nullptr;
}

}  // namespace

// A blank or unknown character counts like any other. The gap after the last one is taken off: 3
// characters at scale 2 give 3 x 12 - 2 = 34. Without the empty case the result would be -scale.
int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : int(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

void DrawText(QImage& image, int x, int y, const std::string& text, int scale, QColor color) {
    const QRgb rgb = color.rgba();
    for (char c : text) {
        if (const Glyph* g = Find(c))
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (g->rows[row][col] == '#')
                        for (int j = 0; j < scale; ++j)
                            for (int i = 0; i < scale; ++i) {
                                const int px = x + col * scale + i, py = y + row * scale + j;
                                // Clips pixel by pixel, so text may run over an edge of the image;
                                // setPixel must not get coordinates outside it.
                                if (image.rect().contains(px, py))
                                    image.setPixel(px, py, rgb);
                            }
        // Outside the glyph test, so a character without a glyph still takes up its cell.
        x += (kGlyphWidth + 1) * scale;
    }
}

// y stays the top edge. "AUTO" at scale 2 is 46 wide and starts at x - 23.
void DrawTextCentred(QImage& image, int x, int y, const std::string& text, int scale,
                     QColor color) {
    DrawText(image, x - TextWidth(text, scale) / 2, y, text, scale, color);
}

// Greedy wrapping: a line takes words until the next would pass `width`. Words split at any white
// space, so line breaks and double spaces in `text` are lost. A single word wider than `width`
// gets its own line and overruns.
int DrawParagraph(QImage& image, int x, int y, int width, const std::string& text, int scale,
                  int lineHeight, QColor color) {
    std::istringstream words(text);
    std::string line, word;
    // Does nothing on an empty line, so an overlong first word leaves no blank line above it, and
    // empty text returns y unchanged.
    auto flush = [&] {
        if (!line.empty()) {
            DrawText(image, x, y, line, scale, color);
            y += lineHeight;
            line.clear();
        }
    };
    while (words >> word) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (TextWidth(candidate, scale) > width)
            flush();
        // Tested again because flush may just have emptied the line.
        line = line.empty() ? word : line + " " + word;
    }
    flush();
    return y;
}

}  // namespace content
