// A small pixel font of our own for the texts drawn into the screens' pictures: capitals,
// digits and a little punctuation in 5 x 7 cells. The generator runs without a window system,
// and the same pixels come out on every machine.
#pragma once

#include <QColor>
#include <QImage>
#include <string>

namespace content {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Width in pixels of `text` at `scale` (each glyph 5 x scale wide plus a scale-wide gap).
int TextWidth(const std::string& text, int scale);
// Draws `text` (lower case is drawn as capitals; unknown characters as blanks) with its
// top-left corner at (x, y), each font pixel a scale x scale block.
void DrawText(QImage& image, int x, int y, const std::string& text, int scale, QColor color);
// Centred on x.
void DrawTextCentred(QImage& image, int x, int y, const std::string& text, int scale, QColor color);
// Breaks `text` into lines of at most `width` pixels at `scale` and draws them from y down,
// `lineHeight` apart; returns the y below the last line.
int DrawParagraph(QImage& image, int x, int y, int width, const std::string& text, int scale,
                  int lineHeight, QColor color);

}  // namespace content
