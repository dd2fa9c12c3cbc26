/*
 * Swaps piece letters for glyph codes byte for byte, keeping the text's length: White N becomes
 * 0x81 + 2 = 0x83.
 */
#include "frames/figurine_text.h"

void ToFigurineText(int set, char* text) {
    if (!text)
        return;
    const unsigned char base = set == kFigurineBlack ? 0x86 : 0x81;
    static constexpr char kLetters[] = "BKNQR";
    for (char* p = text; *p; ++p)
        for (int i = 0; i < 5; ++i)
            if (*p == kLetters[i]) {
                *p = char(base + i);
                break;
            }
}
