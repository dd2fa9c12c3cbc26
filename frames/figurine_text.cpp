#include "frames/figurine_text.h"

void ToFigurineText(int set, char* text) {
    if (!text)
        return;
    const unsigned char base = set ? 0x86 : 0x81;
    for (char* c = text; *c; ++c) {
        switch (*c) {
            case 'B':
                *c = char(base + 0);
                break;
            case 'K':
                *c = char(base + 1);
                break;
            case 'N':
                *c = char(base + 2);
                break;
            case 'Q':
                *c = char(base + 3);
                break;
            case 'R':
                *c = char(base + 4);
                break;
            default:
                break;
        }
    }
}
