// Regions: rectangles, polygons and their combinations, for hit tests and clipping.
//
// A polygon region answers hit tests exactly as the polygon is filled (QPolygon::containsPoint
// with the region's fill rule), and its pixel area, used for clipping and combining, is built
// from the same test row by row, so a point is in the region precisely when the fill covers it.
// Regions combined from others answer from their pixel area.
#pragma once

#include <QPolygon>
#include <QRegion>

#include "platform/gdi/gdi_object.h"

class CRgn : public CGdiObject {
  public:
    CRgn() = default;
    ~CRgn() override = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    // The union of `count` rectangles (empty ones add nothing), made in one pass.
    BOOL CreateRectListRgn(const RECT* rects, int count);
    // At least three points; `fillMode` ALTERNATE (even-odd) or WINDING (non-zero).
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    HRGN GetHandle() const { return static_cast<HRGN>(GetSafeHandle()); }

    // This region becomes a combination of `a` and `b` (b unused for RGN_COPY); either may be
    // this region. Returns the new region's type, or RGN_ERROR (region unchanged).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int OffsetRgn(int x, int y);
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }

    // The pixels of the region (empty when it does not exist).
    const QRegion& Area() const { return m_area; }
    int Type() const;

    static CRgn* FromHandle(HRGN handle);

  protected:
    void Reset() override;

  private:
    QRegion m_area;
    QPolygon m_polygon;
    Qt::FillRule m_fillRule = Qt::OddEvenFill;
    bool m_isPolygon = false;
};

namespace gdi {
// The union of `count` rectangles (empty ones add nothing) in one pass over the bands between
// their edges: far cheaper than uniting them one by one.
QRegion UnionOfRects(const RECT* rects, int count);
}  // namespace gdi

// Handle forms; regions made here are deleted with DeleteObject.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int x, int y);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
