/*
 * Moves blocks of one-byte pixels between 8-bit surfaces, turns a painted colour image back into
 * such pixels, and shows them through a painter or in a 32-bit image. Create and View both pass
 * through Describe, which checks the header and sets the geometry and colour table before a pixel
 * pointer is stored. The drawing functions first cut the block to the surface or device, then
 * reach pixels by row from the top, whatever the memory order. Bytes become colours in
 * DisplayColors, whose translation is cached in the surface and rebuilt when the palette or the
 * colour table changes.
 */
#include "platform/gdi/dib_surface.h"
#include "platform/gdi/raster_ops.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/palette.h"
#include "platform/gdi/system_palette.h"

namespace gdi {
namespace {

QRect ToQRect(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

QRect Bounds(const DibSurface& s) {
    return QRect(0, 0, s.Width(), s.Height());
}

// The destination rectangles a blit writes: `area` cut to the clip.
QRegion Targets(const QRect& area, const QRegion* clip) {
    // An empty intersection gives a region without rectangles, so the callers' loops simply do
    // nothing.
    QRegion region(area);
    if (clip)
        region &= *clip;
    return region;
}

// Combines the bytes themselves, not the colours they stand for: 0x0F under NOTSRCCOPY becomes
// 0xF0, whatever those two table entries hold. An operation outside the list returns false and
// leaves dst untouched.
bool ApplyRop(BYTE* dst, const BYTE* src, int n, DWORD rop) {
    switch (rop) {
        case SRCCOPY:
            std::memmove(dst, src, n);
            return true;
        case SRCPAINT:
            for (int i = 0; i < n; ++i)
                dst[i] |= src[i];
            return true;
        case SRCAND:
            for (int i = 0; i < n; ++i)
                dst[i] &= src[i];
            return true;
        case SRCINVERT:
            for (int i = 0; i < n; ++i)
                dst[i] ^= src[i];
            return true;
        case NOTSRCCOPY:
            // The complement is computed as an int, so the cast brings it back to eight bits.
            for (int i = 0; i < n; ++i)
                dst[i] = BYTE(~src[i]);
            return true;
        default:
            return false;
    }
}

// Source coordinate sampled by destination offset i of a block of `dn` scaled from `sn`.
int Sample(int start, int i, int sn, int dn) {
    // Enlarging 2 pixels to 5 gives offsets 0, 0, 1, 1, 1, and shrinking 10 to 5 gives 1, 3, 5, 7,
    // 9. For i from 0 to dn - 1 the offset stays below sn, so a sample never leaves the source
    // block. Callers pass an i of zero or more, as the division rounds toward zero. The 64-bit
    // product keeps large sizes from overflowing.
    return start + int((2 * std::int64_t(i) + 1) * sn / (2 * std::int64_t(dn)));
}

}  // namespace

// Writes to s only after every check has passed, so a rejected header leaves it as it was. Pixel
// memory is left to the caller.
bool DibSurface::Describe(const BITMAPINFO* info, DibSurface& s) {
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 8 || h.biPlanes > 1 ||
        h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biClrUsed > 256)
        return false;
    // Negated in 64 bits because the most negative 32-bit height has no positive int counterpart.
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    // This limit also keeps the stride arithmetic below within int. It counts pixels, not padded
    // bytes: a surface one pixel wide takes 4 bytes a row.
    if (std::int64_t(h.biWidth) * height > kMaxPixels)
        return false;
    s.m_width = h.biWidth;
    s.m_height = int(height);
    s.m_topDown = h.biHeight < 0;
    // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8.
    s.m_stride = (s.m_width + 3) & ~3;
    const UINT colors = h.biClrUsed ? h.biClrUsed : 256;
    // The table starts biSize bytes in, so headers longer than BITMAPINFOHEADER are stepped over
    // whole.
    const auto* table =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    // With fewer than 256 colours, the entries after them keep their initial zero, which is black.
    std::copy(table, table + colors, s.m_colors.begin());
    return true;
}

std::unique_ptr<DibSurface> DibSurface::Create(const BITMAPINFO* info) {
    std::unique_ptr<DibSurface> s(new DibSurface);
    if (!Describe(info, *s))
        return nullptr;
    try {
        s->m_own.assign(std::size_t(s->m_stride) * s->m_height, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The pointer refers into m_own, so that vector must not be resized once this is set.
    s->m_bits = s->m_own.data();
    return s;
}

// Copies no pixels: bits must hold stride times height bytes and outlive the view. The colour
// table is copied, so later changes to info have no effect here.
std::unique_ptr<DibSurface> DibSurface::View(const BITMAPINFO* info, const void* bits) {
    if (!bits)
        return nullptr;
    std::unique_ptr<DibSurface> s(new DibSurface);
    if (!Describe(info, *s))
        return nullptr;
    // The cast drops const, so writing through a view changes the caller's memory.
    s->m_bits = static_cast<BYTE*>(const_cast<void*>(bits));
    return s;
}

UINT DibSurface::SetColorTable(UINT start, UINT count, const RGBQUAD* colors) {
    if (!colors || start >= 256)
        return 0;
    // Cut to the end of the table: start 250 with count 10 sets 6 entries. The check on start
    // above keeps the subtraction from wrapping.
    const UINT n = std::min<UINT>(count, 256 - start);
    std::copy(colors, colors + n, m_colors.begin() + start);
    // Tells DisplayColors that its cached translation is stale. A change to m_colors that skipped
    // this would go on showing the old mapping.
    ++m_colorSerial;
    return n;
}

UINT DibSurface::GetColorTable(UINT start, UINT count, RGBQUAD* colors) const {
    if (!colors || start >= 256)
        return 0;
    const UINT n = std::min<UINT>(count, 256 - start);
    std::copy(m_colors.begin() + start, m_colors.begin() + start + n, colors);
    return n;
}

// With a realised palette this takes two steps: byte to system index, which is cached, then system
// index to colour, which is read anew on each call. Changed system colours therefore show without
// a rebuild. The cache is mutable, so even this const call can write to the surface.
std::array<std::uint32_t, 256> DibSurface::DisplayColors(const CPalette* palette) const {
    std::array<std::uint32_t, 256> out{};
    if (!palette || !palette->IsRealized() || palette->Entries().empty()) {
        for (int i = 0; i < 256; ++i)
            out[i] = qRgb(m_colors[i].rgbRed, m_colors[i].rgbGreen, m_colors[i].rgbBlue);
        return out;
    }
    const auto key = reinterpret_cast<std::uintptr_t>(palette->GetSafeHandle());
    // All three values must match. The handle alone would miss a palette edited in place, and the
    // palette's serial would miss a change to this surface's own table.
    if (key != m_xlatePalette || palette->Serial() != m_xlatePaletteSerial ||
        m_colorSerial != m_xlateColorSerial) {
        // Colour-table entry i maps to the palette entry of its colour, taking entry i itself
        // when it holds that colour: an identity table then maps byte for byte even where the
        // palette repeats a colour.
        const auto& base = palette->BaseEntries();
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD& c = m_colors[i];
            int j = -1;
            if (i < int(base.size()) && base[i].peRed == c.rgbRed &&
                base[i].peGreen == c.rgbGreen && base[i].peBlue == c.rgbBlue)
                j = i;
            if (j < 0) {
                // Larger than any possible distance, 3 * 255 * 255 = 195075, so the first entry
                // examined is always taken.
                int best = 1 << 30;
                for (int k = 0; k < int(base.size()); ++k) {
                    const int r = base[k].peRed - c.rgbRed, g = base[k].peGreen - c.rgbGreen,
                              b = base[k].peBlue - c.rgbBlue;
                    const int d = r * r + g * g + b * b;
                    // The strict comparison gives a tie to the lowest index.
                    if (d < best) {
                        best = d;
                        j = k;
                    }
                }
            }
            m_xlate[i] = palette->SystemIndex(j);
        }
        m_xlatePalette = key;
        m_xlatePaletteSerial = palette->Serial();
        m_xlateColorSerial = m_colorSerial;
    }
    const SystemPalette& system = SystemPalette::Instance();
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY e = system.Entry(m_xlate[i]);
        out[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    return out;
}

// True also covers a block clipped away to nothing; false means an empty size or an unsupported
// operation.
bool CopyBytes(DibSurface& dst, int dx, int dy, int w, int h, const DibSurface& src, int sx, int sy,
               const QRegion* clip, DWORD rop) {
    if (w <= 0 || h <= 0)
        return false;
    // These three operations ignore src, so its bounds do not limit the area they cover.
    const bool sourceFree = rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT;
    if (!sourceFree && !IsSourceRop(rop))
        return false;
    // The source bounds are moved into destination coordinates before cutting. With dx 10 and sx
    // 4, source column 0 lands on destination column 6, so nothing left of 6 is written.
    QRect area = ToQRect(dx, dy, w, h) & Bounds(dst);
    if (!sourceFree)
        area &= Bounds(src).translated(dx - sx, dy - sy);
    if (area.isEmpty())
        return true;
    const bool same = &dst == &src;
    std::vector<BYTE> row(area.width());
    for (const QRect& r : Targets(area, clip)) {
        const int n = r.width();
        // Within one surface, copy rows in the order that reads each row before it is written.
        const bool upward = same && dy > sy;
        for (int k = 0; k < r.height(); ++k) {
            const int y = upward ? r.bottom() - k : r.top() + k;
            BYTE* d = dst.Row(y) + r.left();
            if (rop == BLACKNESS || rop == WHITENESS) {
                // Sets index bytes 0 and 255; what colours they show depends on the table.
                std::memset(d, rop == BLACKNESS ? 0x00 : 0xFF, n);
                continue;
            }
            if (rop == DSTINVERT) {
                for (int i = 0; i < n; ++i)
                    d[i] = BYTE(~d[i]);
                continue;
            }
            // Maps the destination position back to the source. The cut above keeps both the row
            // and the column inside it.
            const BYTE* s = src.Row(y - dy + sy) + (r.left() - dx + sx);
            // Passing through a buffer lets a row shift sideways over itself: all n source bytes
            // are read before the first one is written.
            std::memcpy(row.data(), s, n);
            ApplyRop(d, row.data(), n, rop);
        }
    }
    return true;
}

bool StretchBytes(DibSurface& dst, int dx, int dy, int dw, int dh, const DibSurface& src, int sx,
                  int sy, int sw, int sh, const QRegion* clip, DWORD rop) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !IsSourceRop(rop))
        return false;
    // Equal sizes need no sampling, so the plain copy takes over, including its handling of
    // overlap within one surface.
    if (dw == sw && dh == sh)
        return CopyBytes(dst, dx, dy, dw, dh, src, sx, sy, clip, rop);
    const QRect area = ToQRect(dx, dy, dw, dh) & Bounds(dst);
    if (area.isEmpty())
        return true;
    // Scaling within one surface reads from a copy so that no written pixel is sampled.
    std::unique_ptr<DibSurface> copy;
    const DibSurface* from = &src;
    if (&dst == &src) {
        BITMAPINFOHEADER header{40, src.Width(), -src.Height(), 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        copy = DibSurface::Create(reinterpret_cast<const BITMAPINFO*>(&header));
        if (!copy)
            return false;
        // Row counts from the top on both sides, so the copy comes out upright even from a
        // bottom-up source.
        for (int y = 0; y < src.Height(); ++y)
            std::memcpy(copy->Row(y), src.Row(y), src.Width());
        from = copy.get();
    }
    // The source column depends only on x, so it is worked out once and reused for every row.
    // Entries count from area.left(): with dx -3 and area.left() 0, entry 0 holds the sample for
    // offset 3.
    std::vector<int> columns(area.width());
    for (int x = area.left(); x <= area.right(); ++x)
        columns[x - area.left()] = Sample(sx, x - dx, sw, dw);
    std::vector<BYTE> row(area.width());
    for (const QRect& r : Targets(area, clip)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int srcY = Sample(sy, y - dy, sh, dh);
            // The source block may reach beyond its surface; destination pixels that would sample
            // there keep their value.
            if (srcY < 0 || srcY >= from->Height())
                continue;
            const BYTE* s = from->Row(srcY);
            BYTE* d = dst.Row(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                const int srcX = columns[x - area.left()];
                if (srcX < 0 || srcX >= from->Width())
                    continue;
                BYTE value = s[srcX];
                ApplyRop(&d[x], &value, 1, rop);
            }
        }
    }
    return true;
}

void FillBytes(DibSurface& dst, const RECT& rect, BYTE value, const QRegion* clip) {
    // The right and bottom edges are exclusive: left 2 and right 5 fill columns 2, 3 and 4.
    const QRect area =
        ToQRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top) & Bounds(dst);
    if (area.isEmpty())
        return;
    for (const QRect& r : Targets(area, clip))
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(dst.Row(y) + r.left(), value, r.width());
}

void PaintBack(DibSurface& dst, const QImage& scratch, const QPoint& at) {
    // ARGB32 stores colour not multiplied by alpha, so a half-covered pixel can be compared with
    // the table directly.
    const QImage image = scratch.format() == QImage::Format_ARGB32
                             ? scratch
                             : scratch.convertToFormat(QImage::Format_ARGB32);
    const QRect area = QRect(at, image.size()) & Bounds(dst);
    // Remembers the index found for each colour, so the 256-entry search runs once per distinct
    // colour. It lives for one call because the table may change between calls.
    std::unordered_map<QRgb, BYTE> nearest;
    const auto& table = dst.ColorTable();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y - at.y()));
        BYTE* d = dst.Row(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = s[x - at.x()];
            if (qAlpha(c) < 128)
                continue;
            // Forcing alpha to 255 lets pixels of equal colour but different coverage share one
            // entry.
            const QRgb key = c | 0xFF000000u;
            auto it = nearest.find(key);
            if (it == nearest.end()) {
                int best = 0, bestDistance = 1 << 30;
                // The search stops at an exact match; otherwise the lowest index among equally
                // near entries wins.
                for (int i = 0; i < 256 && bestDistance; ++i) {
                    const int r = table[i].rgbRed - qRed(c), g = table[i].rgbGreen - qGreen(c),
                              b = table[i].rgbBlue - qBlue(c);
                    const int dist = r * r + g * g + b * b;
                    if (dist < bestDistance) {
                        bestDistance = dist;
                        best = i;
                    }
                }
                it = nearest.emplace(key, BYTE(best)).first;
            }
            d[x] = it->second;
        }
    }
}

// Returns true when nothing is visible, and false for bad sizes, an unsupported operation or an
// inactive painter. The composition mode set here stays on the painter afterwards.
bool DrawToPainter(QPainter& painter, int dx, int dy, int dw, int dh, const DibSurface& src, int sx,
                   int sy, int sw, int sh, const CPalette* palette, DWORD rop) {
    const QPainter::CompositionMode mode = CompositionFor(rop);
    if (!IsSourceRop(rop) || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !painter.isActive())
        return false;
    const auto colors = src.DisplayColors(palette);
    const QList<QRgb> table(colors.begin(), colors.end());
    painter.setCompositionMode(mode);

    if (dw == sw && dh == sh) {
        // Unscaled: cut the block to the source and draw the bytes as they lie.
        const QRect block = ToQRect(sx, sy, sw, sh) & Bounds(src);
        if (block.isEmpty())
            return true;
        // Moves the target by whatever was cut from the source: sx -5 and dx 20 give a block
        // starting at 0, drawn at 25.
        const QPoint at(dx + block.left() - sx, dy + block.top() - sy);
        if (src.IsTopDown()) {
            // Wraps the surface's bits without copying them, so the image must not outlive src.
            QImage whole(const_cast<uchar*>(src.Bits()), src.Width(), src.Height(), src.Stride(),
                         QImage::Format_Indexed8);
            whole.setColorTable(table);
            painter.drawImage(at, whole, block);
        } else {
            // Bottom-up rows run backwards in memory, so the visible block is copied into an image
            // in top-down order.
            QImage part(block.width(), block.height(), QImage::Format_Indexed8);
            part.setColorTable(table);
            for (int y = 0; y < block.height(); ++y)
                std::memcpy(part.scanLine(y), src.Row(block.top() + y) + block.left(),
                            block.width());
            painter.drawImage(at, part);
        }
        return true;
    }

    // Scaled: sample into a block no larger than the device, then draw it unscaled.
    QRect area = ToQRect(dx, dy, dw, dh);
    // Limiting the area first keeps the temporary image small even when a tiny source is stretched
    // to a huge size.
    if (QPaintDevice* device = painter.device())
        area &= QRect(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect();
    if (area.isEmpty())
        return true;
    // An alpha channel is needed because samples outside the source must stay distinct from every
    // table colour.
    QImage part(area.width(), area.height(), QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    std::vector<int> columns(area.width());
    for (int x = 0; x < area.width(); ++x)
        columns[x] = Sample(sx, area.left() + x - dx, sw, dw);
    for (int y = 0; y < area.height(); ++y) {
        const int srcY = Sample(sy, area.top() + y - dy, sh, dh);
        if (srcY < 0 || srcY >= src.Height())
            continue;
        const BYTE* s = src.Row(srcY);
        auto* d = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const int srcX = columns[x];
            if (srcX >= 0 && srcX < src.Width())
                d[x] = table[s[srcX]];
        }
    }
    // Samples outside the source stay transparent and leave the destination alone.
    if (mode == QPainter::CompositionMode_Source)
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(area.topLeft(), part);
    return true;
}

bool CopyToImage(QImage& image, int dx, int dy, int w, int h, const DibSurface& src, int sx, int sy,
                 const QRegion& clip, const CPalette* palette) {
    // Writing into a picture whose pixels another QImage shares would detach it under a
    // painter that may be drawing on it.
    if (image.format() != QImage::Format_RGB32 || !image.isDetached() || w <= 0 || h <= 0)
        return false;
    const QRect block = ToQRect(sx, sy, w, h) & Bounds(src);
    if (block.isEmpty())
        return true;
    // The target corner moves with the part cut from the source, as in DrawToPainter.
    const QPoint at(dx + block.left() - sx, dy + block.top() - sy);
    const QRegion targets =
        clip & (QRect(at, block.size()) & QRect(0, 0, image.width(), image.height()));
    if (targets.isEmpty())
        return true;
    std::array<QRgb, 256> table;
    const auto colors = src.DisplayColors(palette);
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | colors[i];
    // Added to a destination position, these give the source position: sx 4 and dx 10 make offsetX
    // -6, so destination column 10 reads source column 4.
    const int offsetX = block.left() - at.x(), offsetY = block.top() - at.y();
    uchar* bits = image.bits();  // detached: no copy, and the address stays
    const qsizetype stride = image.bytesPerLine();
    // A region's rectangles come in bands of one top and height, left to right: each band is
    // written row by row across all of its rectangles, in memory order.
    const QRect* const end = targets.end();
    // Two rectangles side by side with the same top and bottom form one band, so each row is
    // finished across both before the next begins.
    for (const QRect* band = targets.begin(); band != end;) {
        const QRect* bandEnd = band + 1;
        while (bandEnd != end && bandEnd->top() == band->top() &&
               bandEnd->bottom() == band->bottom())
            ++bandEnd;
        for (int y = band->top(); y <= band->bottom(); ++y) {
            const BYTE* s = src.Row(y + offsetY) + offsetX;
            auto* d = reinterpret_cast<QRgb*>(bits + y * stride);
            for (const QRect* r = band; r != bandEnd; ++r)
                for (int x = r->left(), last = r->right(); x <= last; ++x)
                    d[x] = table[s[x]];
        }
        band = bandEnd;
    }
    return true;
}

}  // namespace gdi
