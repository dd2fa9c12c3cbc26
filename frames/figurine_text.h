// Figurine notation: the piece letters of a move's notation as the glyph codes of the figurine
// font "Kestrix".
#pragma once

// Replaces, in place, each upper-case piece letter of `text` with its glyph code: set 0 (White)
// B 0x81, K 0x82, N 0x83, Q 0x84, R 0x85; set 1 (Black) B 0x86, K 0x87, N 0x88, Q 0x89, R 0x8A.
// Every other character stays. A null text is left alone.
void ToFigurineText(int set, char* text);
