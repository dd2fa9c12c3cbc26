// Logical palettes and their realisation into the emulated system palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_object.h"

class CPalette : public CGdiObject {
  public:
    CPalette() = default;
    ~CPalette() override = default;

    // A palette of 1 to 256 entries; the version must be 0x300.
    BOOL CreatePalette(const LOGPALETTE* logPalette);
    HPALETTE GetHandle() const { return static_cast<HPALETTE>(GetSafeHandle()); }

    int GetEntryCount() const { return int(m_entries.size()); }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    // Changes entries; the palette must be realised again to show them.
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    // Changes entries flagged PC_RESERVED at once, in the logical palette and, while this
    // palette holds them, in the system palette. Other entries are left alone.
    void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries);
    BOOL ResizePalette(UINT count);
    // The entry closest to the colour (an exact match first), CLR_INVALID when empty.
    UINT GetNearestPaletteIndex(COLORREF color) const;

    // Maps the palette into the system palette (see system_palette.h); returns how many system
    // entries changed.
    UINT Realize(bool background);
    bool IsRealized() const { return m_realized; }
    // The system entry of logical entry `index` after the last realisation.
    BYTE SystemIndex(int index) const;
    // Changes whenever the entries (other than by animation) or the realised mapping change.
    unsigned Serial() const { return m_serial; }
    // The entries as last set or created, before any animation: colour tables that were made
    // equal to the palette are compared with these.
    const std::vector<PALETTEENTRY>& BaseEntries() const { return m_base; }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

    static CPalette* FromHandle(HPALETTE handle);
    static CPalette* Stock(int index);

  protected:
    void Reset() override;

  private:
    friend struct StockObjects;
    void Changed();

    std::vector<PALETTEENTRY> m_entries;
    std::vector<PALETTEENTRY> m_base;
    std::vector<BYTE> m_map;
    bool m_realized = false;
    unsigned m_serial = 0;
};

namespace gdi {
// Room for a LOGPALETTE of `count` entries (the structure itself declares one), version 0x300.
class LogPaletteBlock {
  public:
    explicit LogPaletteBlock(int count);
    LOGPALETTE* get() { return reinterpret_cast<LOGPALETTE*>(m_bytes.data()); }
    PALETTEENTRY* Entries() {
        return reinterpret_cast<PALETTEENTRY*>(m_bytes.data() + offsetof(LOGPALETTE, palPalEntry));
    }

  private:
    std::vector<BYTE> m_bytes;
};
}  // namespace gdi

// Handle forms used by code written against the plain API.
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
