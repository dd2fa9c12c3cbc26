// Lines, shapes, pixels and pattern fills.
#include <QPixmap>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/brush.h"
#include "platform/gdi/dc_paint.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen.h"

namespace {

// Turns edges in either order into a QRect whose corners are inclusive, hence the -1. Edges 10 and
// 20, or 20 and 10, give pixels 10 to 19; equal edges give an empty rectangle, which callers test
// for.
QRect RectOf(int left, int top, int right, int bottom) {
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// Room around a shape for a pen of `width` pixels.
QRect Grown(const QRect& r, int width) {
    // Half the pen lies outside the outline; the 2 extra pixels leave room for rounding. A width
    // of 1 gives a margin of 2, a width of 5 gives 4. Too small a margin would cut the shape off
    // on an 8-bit surface, where Draw keeps nothing outside the bounds.
    const int m = width / 2 + 2;
    return r.adjusted(-m, -m, m, m);
}

// The pixels of a one-pixel line from `a` up to, not including, `b` (Bresenham), in drawing
// order. Qt's own thin lines leave out whichever end lies further right or down, not the end
// point, so closed outlines drawn line by line would lose corners.
QPolygon ThinLine(QPoint a, QPoint b) {
    // From (0,0) to (3,1), dx is 3, dy is -1 and error starts at 2. The loop emits (0,0), (1,0)
    // and (2,1), then reaches the end point and stops without adding it. Equal end points give no
    // pixels.
    QPolygon points;
    const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
    const int stepX = a.x() < b.x() ? 1 : -1, stepY = a.y() < b.y() ? 1 : -1;
    int error = dx + dy;
    while (a != b) {
        points << a;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            a.rx() += stepX;
        }
        if (e2 <= dx) {
            error += dx;
            a.ry() += stepY;
        }
    }
    return points;
}

}  // namespace

QColor CDC::ToColor(COLORREF color) const {
    // The top byte tells the form of the colour: 1 is a palette index in the low 16 bits, 2 an RGB
    // value to be matched to the selected palette, and other values are taken as plain RGB. An
    // index past the palette's end gives black.
    const BYTE kind = BYTE(color >> 24);
    if (kind == 1 || kind == 2) {
        const CPalette* palette = GetCurrentPalette();
        const auto& entries = palette->Entries();
        UINT index =
            kind == 1 ? (color & 0xFFFF) : palette->GetNearestPaletteIndex(color & 0xFFFFFF);
        if (index < entries.size())
            return QColor(entries[index].peRed, entries[index].peGreen, entries[index].peBlue);
        return QColor(0, 0, 0);
    }
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

BYTE CDC::NearestIndex(COLORREF color) const {
    gdi::DibSurface* surface = GetSurface();
    if (!surface)
        return 0;
    // An index colour names the byte to write, so the table is not searched: 0x01000005 gives 5.
    // Going through ToColor instead could land on another entry of similar colour.
    if ((color >> 24) == 1)
        return BYTE(color & 0xFF);
    const QColor c = ToColor(color);
    const auto& table = surface->ColorTable();
    // The largest possible distance is 3 * 255 * 255 = 195075, so the starting value loses to the
    // first entry. The strict comparison below lets the lowest index win when entries are equally
    // near.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int r = table[i].rgbRed - c.red(), g = table[i].rgbGreen - c.green(),
                  b = table[i].rgbBlue - c.blue();
        const int d = r * r + g * g + b * b;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return BYTE(best);
}

// Sets both pen and brush on the painter, so nothing from an earlier use remains. Callers that
// draw only an outline pass withBrush false, which keeps the shape from being filled.
void CDC::ApplyPenBrush(QPainter& painter, bool withBrush) const {
    const CPen* pen = GetCurrentPen();
    if (pen->Style() == PS_NULL) {
        painter.setPen(Qt::NoPen);
    } else {
        QPen qpen(ToColor(pen->Color()));
        // In Qt a pen width of 0 is a cosmetic pen, one pixel wide under any transform.
        qpen.setWidth(pen->Width() <= 1 ? 0 : pen->Width());
        qpen.setCapStyle(pen->Width() <= 1 ? Qt::FlatCap : Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
        switch (pen->Style()) {
            case PS_DASH:
                qpen.setStyle(Qt::DashLine);
                break;
            case PS_DOT:
                qpen.setStyle(Qt::DotLine);
                break;
            case PS_DASHDOT:
                qpen.setStyle(Qt::DashDotLine);
                break;
            default:
                break;
        }
        painter.setPen(qpen);
    }
    const CBrush* brush = GetCurrentBrush();
    if (withBrush && !brush->IsHollow())
        painter.setBrush(ToColor(brush->Color()));
    else
        painter.setBrush(Qt::NoBrush);
}

POINT CDC::MoveTo(int x, int y) {
    const POINT previous = m_position;
    m_position = {x, y};
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    if (!HasTarget())
        return FALSE;
    const POINT from = m_position;
    // The position moves before the pen is looked at, so a null pen or a failed drawing still
    // leaves it at the new point.
    m_position = {x, y};
    if (GetCurrentPen()->Style() == PS_NULL || (from.x == x && from.y == y))
        return TRUE;
    const QRect bounds = Grown(QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                                     QPoint(std::max(from.x, x), std::max(from.y, y))),
                               GetCurrentPen()->Width());
    const CPen* pen = GetCurrentPen();
    // A thin solid line is set pixel by pixel from ThinLine, which leaves out the end point; wide
    // and broken lines need Qt's stroker.
    const bool thin = pen->Width() <= 1 && pen->Style() == PS_SOLID;
    return Draw(bounds,
                [&](QPainter& p, bool) {
                    ApplyPenBrush(p, false);
                    if (thin)
                        p.drawPoints(ThinLine(QPoint(from.x, from.y), QPoint(x, y)));
                    else
                        p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
                })
               ? TRUE
               : FALSE;
}

// Each LineTo leaves out its end point and the next one starts there, so joints are painted once
// and the last point stays unpainted. A closed outline has to repeat its first point at the end.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (!HasTarget() || !points || count < 2)
        return FALSE;
    const POINT saved = m_position;
    MoveTo(points[0]);
    BOOL ok = TRUE;
    for (int i = 1; i < count && ok; ++i)
        ok = LineTo(points[i]);
    // LineTo moves the current position, which this call must leave as it was, also when a segment
    // failed.
    m_position = saved;
    return ok;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!HasTarget())
        return FALSE;
    const QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return TRUE;
    const bool noPen = GetCurrentPen()->Style() == PS_NULL;
    return Draw(Grown(r, GetCurrentPen()->Width()),
                [&](QPainter& p, bool) {
                    const CBrush* brush = GetCurrentBrush();
                    // Without a pen the platform fills one pixel less on the right and bottom.
                    if (!brush->IsHollow())
                        p.fillRect(noPen ? r.adjusted(0, 0, -1, -1) : r, ToColor(brush->Color()));
                    // The outline comes after the fill so that it stays on top. Qt draws a
                    // one-pixel outline one pixel wider and higher than the rectangle given, hence
                    // the -1: edges 0 and 10 cover pixels 0 to 9.
                    if (!noPen) {
                        ApplyPenBrush(p, false);
                        p.drawRect(r.adjusted(0, 0, -1, -1));
                    }
                })
               ? TRUE
               : FALSE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    if (!HasTarget())
        return FALSE;
    const QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return TRUE;
    return Draw(Grown(r, GetCurrentPen()->Width()),
                [&](QPainter& p, bool) {
                    ApplyPenBrush(p, true);
                    p.drawEllipse(r.adjusted(0, 0, -1, -1));
                })
               ? TRUE
               : FALSE;
}

BOOL CDC::Ellipse(LPCRECT rect) {
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Two points are enough, and drawPolygon joins the last point to the first. The fill mode matters
// where edges cross: the alternate rule leaves areas enclosed twice empty, while the winding rule
// may fill them.
BOOL CDC::Polygon(const POINT* points, int count) {
    if (!HasTarget() || !points || count < 2)
        return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    const Qt::FillRule rule = m_polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    return Draw(Grown(polygon.boundingRect(), GetCurrentPen()->Width()),
                [&](QPainter& p, bool) {
                    ApplyPenBrush(p, true);
                    p.drawPolygon(polygon, rule);
                })
               ? TRUE
               : FALSE;
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (!rect || !brush || !brush->GetSafeHandle() || brush->IsHollow() || !HasTarget())
        return;
    const QRect r = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    // RectOf would put reversed edges in order, so they are tested here on the caller's rectangle:
    // unlike Rectangle, this call draws nothing for them.
    if (r.isEmpty() || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // Bytes are filled directly, without Draw's colour scratch block, so a brush with a palette
    // index colour writes exactly that index.
    if (gdi::DibSurface* surface = GetSurface()) {
        const QRegion clip = ClipArea();
        gdi::FillBytes(*surface, *rect, NearestIndex(brush->Color()), &clip);
        return;
    }
    Draw(r, [&](QPainter& p, bool) { p.fillRect(r, ToColor(brush->Color())); });
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Four strips one pixel thick lie inside the rectangle. They overlap at the corners, which
    // does no harm because a solid fill gives the same result twice. FillRect checks the brush and
    // the target.
    const RECT sides[4] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
    for (const RECT& side : sides)
        FillRect(&side, brush);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    // This test has to come first: the row access below uses x and y as plain offsets, with no
    // range check of its own.
    if (!HasTarget() || !ClipArea().contains(QPoint(x, y)))
        return CLR_INVALID;
    if (gdi::DibSurface* surface = GetSurface()) {
        const BYTE index = NearestIndex(color);
        surface->Row(y)[x] = index;
        // Returns the table colour that was really stored, which may differ from the one asked
        // for.
        const RGBQUAD& c = surface->ColorTable()[index];
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    const QColor c = ToColor(color);
    QPaintDevice* device = GetDevice();
    if (device && device->devType() == QInternal::Image) {
        static_cast<QImage*>(device)->setPixelColor(x, y, c);
    } else if (!Draw(QRect(x, y, 1, 1), [&](QPainter& p, bool) { p.fillRect(x, y, 1, 1, c); })) {
        return CLR_INVALID;
    }
    return RGB(c.red(), c.green(), c.blue());
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (!HasTarget() || !ClipArea().contains(QPoint(x, y)))
        return CLR_INVALID;
    if (gdi::DibSurface* surface = GetSurface()) {
        const RGBQUAD& c = surface->ColorTable()[surface->Row(y)[x]];
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    QImage scratch;
    // For a pixmap this converts the whole picture to read one pixel, so loops over many pixels
    // are better run on a QImage or an 8-bit surface.
    const QImage* image = SourceImage(&scratch);
    if (!image)
        return CLR_INVALID;
    const QRgb c = image->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// The result is either the device itself, which shows later drawing, or the caller's scratch,
// which must live as long as the pointer is used. Devices other than images and pixmaps, such as
// widgets, give null.
const QImage* CDC::SourceImage(QImage* scratch) const {
    QPaintDevice* device = GetDevice();
    if (!device)
        return nullptr;
    if (device->devType() == QInternal::Image)
        return static_cast<QImage*>(device);
    if (device->devType() == QInternal::Pixmap) {
        *scratch = static_cast<QPixmap*>(device)->toImage();
        return scratch;
    }
    return nullptr;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (!HasTarget() || width <= 0 || height <= 0)
        return FALSE;
    if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS &&
        rop != WHITENESS)
        return FALSE;
    const CBrush* brush = GetCurrentBrush();
    const QRect r(x, y, width, height);
    const QRegion clip = ClipArea();
    // On an 8-bit surface the operations work on index bytes, not on colours, so what appears
    // depends on the colour table. Black and white are bytes 0x00 and 0xFF whatever colours those
    // entries hold.
    if (gdi::DibSurface* surface = GetSurface()) {
        const RECT rect{x, y, x + width, y + height};
        switch (rop) {
            case PATCOPY:
                if (!brush->IsHollow())
                    gdi::FillBytes(*surface, rect, NearestIndex(brush->Color()), &clip);
                return TRUE;
            case BLACKNESS:
            case WHITENESS:
                gdi::FillBytes(*surface, rect, rop == BLACKNESS ? 0x00 : 0xFF, &clip);
                return TRUE;
            default: {
                // The exclusive or acts on the stored index: brush index 0x0F over byte 0x35 gives
                // 0x3A, and a second pass restores 0x35. DSTINVERT flips all bits, so 0x12 becomes
                // 0xED.
                const BYTE mask = rop == DSTINVERT ? 0xFF : NearestIndex(brush->Color());
                if (rop == PATINVERT && brush->IsHollow())
                    return TRUE;
                // Cutting the region with the clip first keeps the direct row access within the
                // drawable area. QRect's bottom and right are inclusive, hence the <= in the
                // loops.
                for (const QRect& part : QRegion(r) & clip)
                    for (int row = part.top(); row <= part.bottom(); ++row)
                        for (int col = part.left(); col <= part.right(); ++col)
                            surface->Row(row)[col] ^= mask;
                return TRUE;
            }
        }
    }
    return Draw(r,
                [&](QPainter& p, bool) {
                    switch (rop) {
                        case PATCOPY:
                            if (!brush->IsHollow())
                                p.fillRect(r, ToColor(brush->Color()));
                            break;
                        case BLACKNESS:
                            p.fillRect(r, Qt::black);
                            break;
                        case WHITENESS:
                            p.fillRect(r, Qt::white);
                            break;
                        case DSTINVERT:
                            // This mode inverts what is already there and ignores the source
                            // colour; the white fill just marks the area.
                            p.setCompositionMode(QPainter::RasterOp_NotDestination);
                            p.fillRect(r, Qt::white);
                            break;
                        default:
                            if (!brush->IsHollow()) {
                                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                                p.fillRect(r, ToColor(brush->Color()));
                            }
                            break;
                    }
                })
               ? TRUE
               : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->PatBlt(x, y, width, height, rop) : FALSE;
}
