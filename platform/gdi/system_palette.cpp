/*
 * Keeps one process-wide table of 256 colours and hands its slots out to logical palettes. Each
 * slot has a colour, an owner id and a reserved flag, while IsFixed decides from the current use
 * which slots are not handed out. Realize claims slots and fills a map from logical to system
 * indexes; Animate later recolours slots that the same owner claimed as reserved. Code that alters
 * m_entries must also raise m_generation, or views miss the change. The global functions ignore
 * their HDC and forward to the single instance.
 */
#include "platform/gdi/system_palette.h"

#include <algorithm>

namespace gdi {
namespace {

constexpr BYTE kLowStatics[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};
constexpr BYTE kHighStatics[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

bool SameColor(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// Left squared, since only the order of distances matters. The largest value is 3 * 255 * 255 =
// 195075, below the 1 << 30 that NearestUsed starts from.
int Distance(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    const int r = a.peRed - b.peRed, g = a.peGreen - b.peGreen, bl = a.peBlue - b.peBlue;
    return r * r + g * g + bl * bl;
}

}  // namespace

PALETTEENTRY StaticColor(int index) {
    if (index >= 0 && index < 10)
        return {kLowStatics[index][0], kLowStatics[index][1], kLowStatics[index][2], 0};
    if (index >= 246 && index < 256) {
        const BYTE* c = kHighStatics[index - 246];
        return {c[0], c[1], c[2], 0};
    }
    return {0, 0, 0, 0};
}

SystemPalette& SystemPalette::Instance() {
    static SystemPalette palette;
    return palette;
}

SystemPalette::SystemPalette() {
    Reset();
}

void SystemPalette::Reset() {
    m_use = SYSPAL_STATIC;
    for (int i = 0; i < kSize; ++i) {
        m_entries[i] = StaticColor(i);
        m_owner[i] = 0;
        m_reserved[i] = false;
    }
    ++m_generation;
}

bool SystemPalette::IsFixed(int index) const {
    // The first and last slots stay fixed under either use, so NearestUsed has candidates even
    // when no palette is realised.
    if (m_use == SYSPAL_NOSTATIC)
        return index == 0 || index == kSize - 1;
    return index < kStaticColors / 2 || index >= kSize - kStaticColors / 2;
}

PALETTEENTRY SystemPalette::Entry(int index) const {
    if (index < 0 || index >= kSize)
        return {0, 0, 0, 0};
    PALETTEENTRY e = m_entries[index];
    e.peFlags = 0;
    return e;
}

UINT SystemPalette::GetEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    // Testing start first keeps start + n from wrapping. A start of 250 with a count of 10 copies
    // 6 entries.
    if (!entries || start >= kSize)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < kSize; ++n)
        entries[n] = Entry(int(start + n));
    return n;
}

UINT SystemPalette::SetUse(UINT use) {
    if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)
        return SYSPAL_ERROR;
    const UINT previous = m_use;
    m_use = use;
    for (int i = 0; i < kSize; ++i) {
        m_owner[i] = 0;
        m_reserved[i] = false;
        // m_use already holds the new value, so IsFixed covers both ends here and restores static
        // colours that palettes may have overwritten. A switch to SYSPAL_NOSTATIC leaves the
        // colours in place and only frees the slots.
        if (use == SYSPAL_STATIC && IsFixed(i))
            m_entries[i] = StaticColor(i);
    }
    ++m_generation;
    return previous;
}

int SystemPalette::NearestUsed(const PALETTEENTRY& e) const {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < kSize; ++i) {
        if (!IsFixed(i) && m_owner[i] == 0)
            continue;
        const int d = Distance(e, m_entries[i]);
        // The strict comparison lets the lowest index win a tie.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

COLORREF SystemPalette::NearestColor(COLORREF color) const {
    const PALETTEENTRY wanted{GetRValue(color), GetGValue(color), GetBValue(color), 0};
    const PALETTEENTRY& e = m_entries[std::size_t(NearestUsed(wanted))];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

UINT SystemPalette::Realize(std::uintptr_t owner, const PALETTEENTRY* entries, int count,
                            bool background, std::vector<BYTE>& map) {
    map.assign(std::max(count, 0), 0);
    if (!entries || count <= 0)
        return 0;
    // Only the claims are dropped; the colours stay in m_entries. Realising the same palette twice
    // in a row in the foreground therefore puts the same colours in the same slots, and the second
    // call returns 0. A background call leaves existing claims alone and takes what is still free.
    if (!background) {
        for (int i = 0; i < kSize; ++i) {
            if (!IsFixed(i)) {
                m_owner[i] = 0;
                m_reserved[i] = false;
            }
        }
    }
    UINT changed = 0;
    int nextFree = 0;
    for (int i = 0; i < count; ++i) {
        const PALETTEENTRY& e = entries[i];
        // The red byte is itself the system index: a peRed of 17 maps to entry 17, whatever colour
        // it holds, and no slot is claimed.
        if (e.peFlags & PC_EXPLICIT) {
            map[i] = BYTE(e.peRed);
            continue;
        }
        if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
            int match = -1;
            for (int s = 0; s < kSize && match < 0; ++s) {
                // A colour left behind in a free slot is no match, because a later entry may claim
                // that slot. Reserved slots are passed over because Animate can change their
                // colour.
                if ((IsFixed(s) || m_owner[s] != 0) && !m_reserved[s] && SameColor(m_entries[s], e))
                    match = s;
            }
            if (match >= 0) {
                map[i] = BYTE(match);
                continue;
            }
        }
        // No slot is freed during this loop, so nextFree never has to move back.
        while (nextFree < kSize && (IsFixed(nextFree) || m_owner[nextFree] != 0))
            ++nextFree;
        if (nextFree < kSize) {
            if (!SameColor(m_entries[nextFree], e))
                ++changed;
            m_entries[nextFree] = {e.peRed, e.peGreen, e.peBlue, 0};
            // The owner must be non-zero, since 0 marks a slot as free.
            m_owner[nextFree] = owner;
            m_reserved[nextFree] = (e.peFlags & PC_RESERVED) != 0;
            map[i] = BYTE(nextFree);
            continue;
        }
        map[i] = BYTE(NearestUsed(e));
    }
    if (changed)
        ++m_generation;
    return changed;
}

bool SystemPalette::Animate(std::uintptr_t owner, int index, const PALETTEENTRY& entry) {
    // A foreground realisation clears these claims, so a palette that lost its slots gets false
    // until it is realised again.
    if (index < 0 || index >= kSize || owner == 0 || m_owner[index] != owner || !m_reserved[index])
        return false;
    m_entries[index] = {entry.peRed, entry.peGreen, entry.peBlue, 0};
    ++m_generation;
    return true;
}

}  // namespace gdi

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
    return gdi::SystemPalette::Instance().GetEntries(start, count, entries);
}

UINT SetSystemPaletteUse(HDC, UINT use) {
    return gdi::SystemPalette::Instance().SetUse(use);
}

UINT GetSystemPaletteUse(HDC) {
    return gdi::SystemPalette::Instance().Use();
}
