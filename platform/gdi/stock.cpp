// The stock objects: process-wide, never deleted, selected into every fresh context.
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/system_palette.h"

// Builds one shared instance of each stock object the first time one is asked for, then answers
// lookups by index from these members. The Stock functions return pointers into this struct, so
// callers share the objects and do not own them. Brushes are indexed by the stock constant itself,
// pens by the constant minus WHITE_PEN.
struct StockObjects {
    CBrush brushes[6];
    CPen pens[3];
    CFont font;
    CPalette palette;
    CBitmap bitmap;

    StockObjects() {
        const COLORREF grays[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                   RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            brushes[i].CreateSolidBrush(grays[i]);
        brushes[NULL_BRUSH].CreateSolidBrush(0);
        brushes[NULL_BRUSH].m_hollow = true;
        pens[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, 0);
        font.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
        // The default palette holds the 20 static colours.
        gdi::LogPaletteBlock lp(20);
        // The statics sit at both ends of the 256-entry system palette: i = 9 reads system entry
        // 9, i = 10 reads 246 and i = 19 reads 255.
        for (int i = 0; i < 20; ++i)
            lp.Entries()[i] = gdi::StaticColor(i < 10 ? i : 236 + i);
        palette.CreatePalette(lp.get());
        bitmap.CreateCompatibleBitmap(nullptr, 1, 1);
        for (auto& b : brushes)
            b.MarkStock();
        for (auto& p : pens)
            p.MarkStock();
        font.MarkStock();
        palette.MarkStock();
        bitmap.MarkStock();
    }

    // Nothing reached from the constructor may ask for a stock object: re-entering the
    // initialisation of a local static is undefined behaviour.
    static StockObjects& Get() {
        static StockObjects* objects = new StockObjects;  // never destroyed
        return *objects;
    }
};

CBrush* CBrush::Stock(int index) {
    return index >= WHITE_BRUSH && index <= NULL_BRUSH ? &StockObjects::Get().brushes[index]
                                                       : nullptr;
}

CPen* CPen::Stock(int index) {
    // BLACK_PEN is 7 and WHITE_PEN 6, so a black pen comes from pens[1].
    return index >= WHITE_PEN && index <= NULL_PEN ? &StockObjects::Get().pens[index - WHITE_PEN]
                                                   : nullptr;
}

CFont* CFont::Stock(int index) {
    return index == SYSTEM_FONT ? &StockObjects::Get().font : nullptr;
}

CPalette* CPalette::Stock(int index) {
    return index == DEFAULT_PALETTE ? &StockObjects::Get().palette : nullptr;
}

CBitmap* CBitmap::Stock() {
    return &StockObjects::Get().bitmap;
}

HGDIOBJ GetStockObject(int index) {
    // Each Stock function returns null for an index outside its own range, so a miss simply falls
    // through to the next kind.
    if (CBrush* b = CBrush::Stock(index))
        return b->GetSafeHandle();
    if (CPen* p = CPen::Stock(index))
        return p->GetSafeHandle();
    if (CFont* f = CFont::Stock(index))
        return f->GetSafeHandle();
    if (CPalette* p = CPalette::Stock(index))
        return p->GetSafeHandle();
    return nullptr;
}
