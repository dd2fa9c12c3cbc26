/*
 * Holds a logical palette as two entry lists, the current one and a base that animation leaves
 * alone, plus a map from logical to system indices. Creating, setting or resizing entries clears
 * the realized flag, and Realize then fills the map again; until it does, SystemIndex returns 0.
 * The free functions at the end resolve a handle and forward to the object.
 */
#include "platform/gdi/palette.h"

#include "platform/gdi/system_palette.h"

#include <algorithm>

namespace {

unsigned g_nextSerial = 1;

bool SameColor(const PALETTEENTRY& a, COLORREF c) {
    return a.peRed == GetRValue(c) && a.peGreen == GetGValue(c) && a.peBlue == GetBValue(c);
}

}  // namespace

// Room for one entry is kept even when count is 0 or less, because the structure declares one. For
// 256 entries the block takes 4 + 256 * 4 = 1028 bytes.
gdi::LogPaletteBlock::LogPaletteBlock(int count)
    : m_bytes(offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * std::max(count, 1)) {
    get()->palVersion = 0x300;
    get()->palNumEntries = WORD(std::max(count, 0));
}

// The old map stays in place; clearing m_realized is what stops SystemIndex and AnimatePalette
// from using it.
void CPalette::Changed() {
    m_realized = false;
    m_serial = g_nextSerial++;
}

BOOL CPalette::CreatePalette(const LOGPALETTE* logPalette) {
    if (IsStock() || !logPalette || logPalette->palVersion != 0x300 ||
        logPalette->palNumEntries == 0 || logPalette->palNumEntries > 256)
        return FALSE;
    // The checks come first, so a rejected logPalette leaves the old entries and handle as they
    // were.
    DeleteObject();
    const auto* first = reinterpret_cast<const PALETTEENTRY*>(
        reinterpret_cast<const BYTE*>(logPalette) + offsetof(LOGPALETTE, palPalEntry));
    m_entries.assign(first, first + logPalette->palNumEntries);
    m_base = m_entries;
    Changed();
    RegisterHandle();
    return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    if (!entries || start >= m_entries.size())
        return 0;
    // A range that runs past the end is cut short: start 250 and count 10 on 256 entries copy 6.
    UINT n = 0;
    for (; n < count && start + n < m_entries.size(); ++n)
        entries[n] = m_entries[start + n];
    return n;
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
    if (!entries || !GetSafeHandle() || start >= m_entries.size())
        return 0;
    UINT n = 0;
    for (; n < count && start + n < m_entries.size(); ++n)
        m_entries[start + n] = m_base[start + n] = entries[n];
    Changed();
    return n;
}

void CPalette::AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
    if (!entries || !GetSafeHandle())
        return;
    auto& system = gdi::SystemPalette::Instance();
    // The system palette knows an owner by its handle value, so this must be the same value that
    // Realize passes.
    const auto owner = reinterpret_cast<std::uintptr_t>(GetSafeHandle());
    for (UINT n = 0; n < count && start + n < m_entries.size(); ++n) {
        PALETTEENTRY& e = m_entries[start + n];
        if (!(e.peFlags & PC_RESERVED))
            continue;
        // Only the colour is copied. peFlags keeps PC_RESERVED, so the entry can be animated
        // again.
        e.peRed = entries[n].peRed;
        e.peGreen = entries[n].peGreen;
        e.peBlue = entries[n].peBlue;
        // After a resize the map may be shorter than the entries, so it is read only while the
        // realisation is current.
        if (m_realized)
            system.Animate(owner, m_map[start + n], e);
    }
}

BOOL CPalette::ResizePalette(UINT count) {
    if (!GetSafeHandle() || IsStock() || count == 0 || count > 256)
        return FALSE;
    m_entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    m_base.resize(count, PALETTEENTRY{0, 0, 0, 0});
    Changed();
    return TRUE;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    if (m_entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    // The largest squared distance is 3 * 255 * 255 = 195075, far below this start value, so the
    // first entry always replaces it. The strict comparison keeps the lower index on a tie.
    int bestDistance = 1 << 30;
    for (UINT i = 0; i < m_entries.size(); ++i) {
        const PALETTEENTRY& e = m_entries[i];
        if (SameColor(e, color))
            return i;
        const int r = e.peRed - GetRValue(color), g = e.peGreen - GetGValue(color),
                  b = e.peBlue - GetBValue(color);
        const int d = r * r + g * g + b * b;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

UINT CPalette::Realize(bool background) {
    if (!GetSafeHandle() || m_entries.empty())
        return 0;
    if (IsStock()) {
        // The default palette holds the static colours; realising it takes nothing from others.
        m_map.resize(m_entries.size());
        // The first ten entries go to the low end of the system palette and the rest to the high
        // end: 9 maps to 9, 10 to 246 and 19 to 255.
        for (size_t i = 0; i < m_map.size(); ++i)
            m_map[i] = BYTE(i < 10 ? i : 236 + i);
        m_realized = true;
        return 0;
    }
    std::vector<BYTE> map;
    const UINT changed = gdi::SystemPalette::Instance().Realize(
        reinterpret_cast<std::uintptr_t>(GetSafeHandle()), m_entries.data(), int(m_entries.size()),
        background, map);
    // Realising again with an unchanged map keeps the serial, so data derived from the mapping
    // stays valid.
    if (!m_realized || map != m_map)
        m_serial = g_nextSerial++;
    m_map = std::move(map);
    m_realized = true;
    return changed;
}

BYTE CPalette::SystemIndex(int index) const {
    if (!m_realized || index < 0 || index >= int(m_map.size()))
        return 0;
    return m_map[index];
}

CPalette* CPalette::FromHandle(HPALETTE handle) {
    return gdi::HandleAs<CPalette>(handle);
}

void CPalette::Reset() {
    m_entries.clear();
    m_base.clear();
    m_map.clear();
    Changed();
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    auto* palette = new CPalette;
    // A failed creation leaves no handle, so the object is freed here; only a created one passes
    // to the table.
    if (!palette->CreatePalette(logPalette)) {
        delete palette;
        return nullptr;
    }
    gdi::AdoptObject(palette);
    return palette->GetHandle();
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    CPalette* p = CPalette::FromHandle(palette);
    return p ? p->GetPaletteEntries(start, count, entries) : 0;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    CPalette* p = CPalette::FromHandle(palette);
    return p ? p->SetPaletteEntries(start, count, entries) : 0;
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    CPalette* p = CPalette::FromHandle(palette);
    if (!p || !entries)
        return FALSE;
    p->AnimatePalette(start, count, entries);
    // TRUE says only that the handle resolved and entries was given, even if no entry carried
    // PC_RESERVED.
    return TRUE;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
    CPalette* p = CPalette::FromHandle(palette);
    return p ? p->ResizePalette(count) : FALSE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    CPalette* p = CPalette::FromHandle(palette);
    return p ? p->GetNearestPaletteIndex(color) : CLR_INVALID;
}
