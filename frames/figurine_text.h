// The figurine glyphs of the move texts: each upper-case piece letter of a notation becomes the
// one-byte code of its glyph in the figurine font "Kestrix"; the text layer maps the codes to the
// font's glyphs at the widget boundary.
#pragma once

// Glyph sets.
constexpr int kFigurineWhite = 0;
constexpr int kFigurineBlack = 1;

// Replaces, in place, each of B K N Q R in `text` (zero-terminated; null is ignored) by its code:
// White 0x81-0x85, Black 0x86-0x8A, in that letter order. Every other character stays.
void ToFigurineText(int set, char* text);
