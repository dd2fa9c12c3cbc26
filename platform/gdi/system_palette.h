// The emulated hardware palette of the display.
//
// The display is treated as a 256-colour palette device with the 20 static colours at both ends
// (entries 0-9 and 246-255). Realising a logical palette maps its entries into this table the
// way the platform does: a foreground realisation takes every non-static entry back first,
// entries flagged PC_RESERVED or PC_NOCOLLAPSE take free entries of their own, other entries
// reuse an exactly matching entry, and what finds no room maps to the nearest colour. Blits of
// 8-bit surfaces through a realised palette show the colours of this table, so palette
// animation changes what the next blit shows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

class SystemPalette {
  public:
    static constexpr int kSize = 256;
    static constexpr int kStaticColors = 20;

    static SystemPalette& Instance();

    UINT GetEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    PALETTEENTRY Entry(int index) const;
    UINT Use() const { return m_use; }
    // SYSPAL_STATIC or SYSPAL_NOSTATIC; either change gives every non-fixed entry back.
    // Returns the previous use, or SYSPAL_ERROR for another value.
    UINT SetUse(UINT use);

    // Maps `count` logical entries (owned by palette `owner`, a non-zero id) into the table,
    // filling `map` with a system index per entry. Returns how many system entries changed.
    UINT Realize(std::uintptr_t owner, const PALETTEENTRY* entries, int count, bool background,
                 std::vector<BYTE>& map);
    // Sets an entry that `owner` holds as PC_RESERVED; false when it does not hold it.
    bool Animate(std::uintptr_t owner, int index, const PALETTEENTRY& entry);
    // The colour of the used entry nearest to `color` (0x00BBGGRR): what a palette display shows
    // for it.
    COLORREF NearestColor(COLORREF color) const;
    // Counts every change of the table; views compare it to know when to repaint.
    unsigned Generation() const { return m_generation; }

    // Back to the start-up state: statics only, every other entry black and free.
    void Reset();

  private:
    SystemPalette();
    bool IsFixed(int index) const;
    int NearestUsed(const PALETTEENTRY& e) const;

    std::array<PALETTEENTRY, kSize> m_entries{};
    std::array<std::uintptr_t, kSize> m_owner{};  // 0: free (or fixed)
    std::array<bool, kSize> m_reserved{};
    UINT m_use = SYSPAL_STATIC;
    unsigned m_generation = 0;
};

// The static colour of system entry `index` (0-9, 246-255).
PALETTEENTRY StaticColor(int index);

}  // namespace gdi

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetSystemPaletteUse(HDC hdc, UINT use);
UINT GetSystemPaletteUse(HDC hdc);
