/*
 * Keeps a region as a set of whole pixels in a QRegion, built from rectangles or a polygon. A
 * polygon region also keeps its points and fill rule, and hit tests then use that outline;
 * combining drops it, except for a copy, which carries it over. Creation empties the old contents
 * first and registers a new handle last, and the other operations fail without a handle. The free
 * functions resolve handles and give new regions to the object table.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <vector>

namespace {

// Above this many pixels of bounding box the pixel area comes from Qt's own polygon region.
constexpr qint64 kMaxScannedPixels = qint64(1) << 22;

QRegion PolygonArea(const QPolygon& polygon, Qt::FillRule rule) {
    const QRect box = polygon.boundingRect();
    // The product is taken in 64 bits so that a large box cannot overflow it. A box of 2048 by
    // 2048 equals the limit and is still scanned.
    if (qint64(box.width()) * box.height() > kMaxScannedPixels)
        return QRegion(polygon, rule);
    std::vector<QRect> runs;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int start = -1;
        // The loop goes one column past the box: with a right edge of 9 and a run open since 4, x
        // = 10 counts as outside and closes the run with a width of 6.
        for (int x = box.left(); x <= box.right() + 1; ++x) {
            const bool inside = x <= box.right() && polygon.containsPoint(QPoint(x, y), rule);
            if (inside && start < 0)
                start = x;
            else if (!inside && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    QRegion area;
    if (!runs.empty())
        area.setRects(runs.data(), int(runs.size()));
    return area;
}

}  // namespace

// Right and bottom are exclusive: 0 to 10 covers pixels 0 to 9. Equal edges give an empty region,
// which still gets a handle.
BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    if (IsStock())
        return FALSE;
    // This runs Reset on an existing region and so drops an old polygon; otherwise PtInRegion
    // would go on testing that outline.
    DeleteObject();
    // Either corner may come first, as the platform allows.
    m_area = QRegion(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                           QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1)));
    RegisterHandle();
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateRectListRgn(const RECT* rects, int count) {
    // A count of 0 is accepted, even with null rects, and makes an empty region that has a handle.
    if (IsStock() || (!rects && count > 0) || count < 0)
        return FALSE;
    DeleteObject();
    m_area = gdi::UnionOfRects(rects, count);
    RegisterHandle();
    return TRUE;
}

// Cuts the area into horizontal bands at each distinct top and bottom, then merges the spans
// within each band. For {0, 0, 10, 10} and {5, 5, 15, 15} the edges are 0, 5, 10 and 15, and the
// three bands get the runs 0-10, 0-15 and 5-15.
QRegion gdi::UnionOfRects(const RECT* rects, int count) {
    // The non-empty rectangles by their tops, and every edge between bands.
    std::vector<RECT> byTop;
    byTop.reserve(std::size_t(std::max(count, 0)));
    std::vector<int> edges;
    edges.reserve(2 * std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        if (rects[i].left < rects[i].right && rects[i].top < rects[i].bottom) {
            byTop.push_back(rects[i]);
            edges.push_back(rects[i].top);
            edges.push_back(rects[i].bottom);
        }
    std::sort(byTop.begin(), byTop.end(),
              [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Going down the bands, the rectangles that span the band, by their left edges: each
    // band's runs come out merged and sorted. A band whose runs equal the band just above it
    // stretches that band's rectangles instead.
    std::vector<RECT> active;
    std::vector<QRect> out;
    std::vector<std::pair<int, int>> runs, previous;
    std::size_t next = 0, previousStart = 0;
    int previousBottom = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        // Bottoms are edges too, so a rectangle that remains after this reaches at least to the
        // bottom of the band.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [top](const RECT& r) { return r.bottom <= top; }),
                     active.end());
        // Each top is itself an edge, so the equality test meets every rectangle just as its first
        // band begins.
        for (; next < byTop.size() && byTop[next].top == top; ++next) {
            auto at = active.end();
            while (at != active.begin() && (at - 1)->left > byTop[next].left)
                --at;
            active.insert(at, byTop[next]);
        }
        runs.clear();
        for (const RECT& r : active) {
            // Touching spans merge as well as overlapping ones: 0-5 and 5-9 become 0-9.
            if (!runs.empty() && r.left <= runs.back().second)
                runs.back().second = std::max(runs.back().second, int(r.right));
            else
                runs.emplace_back(r.left, r.right);
        }
        if (runs.empty())
            continue;
        // An empty band leaves previousBottom behind, so equal runs on both sides of a gap stay
        // separate rectangles.
        if (runs == previous && previousBottom == top) {
            for (std::size_t i = previousStart; i < out.size(); ++i)
                out[i].setBottom(bottom - 1);
        } else {
            previousStart = out.size();
            for (const auto& [left, right] : runs)
                out.emplace_back(left, top, right - left, bottom - top);
            previous = runs;
        }
        previousBottom = bottom;
    }
    // setRects takes the list as it stands, so it has to be sorted by top and then left, without
    // overlaps, and the rectangles of a band must share top and height. The loop above produces
    // that order.
    QRegion area;
    if (!out.empty())
        area.setRects(out.data(), int(out.size()));
    return area;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (IsStock() || !points || count < 3 || (fillMode != ALTERNATE && fillMode != WINDING))
        return FALSE;
    DeleteObject();
    m_polygon.clear();
    for (int i = 0; i < count; ++i)
        m_polygon << QPoint(points[i].x, points[i].y);
    m_fillRule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    m_isPolygon = true;
    m_area = PolygonArea(m_polygon, m_fillRule);
    RegisterHandle();
    return TRUE;
}

int CRgn::Type() const {
    if (!GetSafeHandle())
        return RGN_ERROR;
    if (m_area.isEmpty())
        return NULLREGION;
    return m_area.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The destination must have been created already. It may also be a or b, since results are built
// in locals before the members change.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (!GetSafeHandle() || !a || !a->GetSafeHandle())
        return RGN_ERROR;
    if (mode == RGN_COPY) {
        const QRegion area = a->m_area;
        const QPolygon polygon = a->m_polygon;
        m_isPolygon = a->m_isPolygon;
        m_fillRule = a->m_fillRule;
        m_polygon = polygon;
        m_area = area;
        return Type();
    }
    // RGN_COPY has returned by now, so b may be null for a copy but not for the other modes.
    if (!b || !b->GetSafeHandle())
        return RGN_ERROR;
    QRegion area;
    switch (mode) {
        case RGN_AND:
            area = a->m_area & b->m_area;
            break;
        case RGN_OR:
            area = a->m_area | b->m_area;
            break;
        case RGN_XOR:
            area = a->m_area ^ b->m_area;
            break;
        case RGN_DIFF:
            area = a->m_area - b->m_area;
            break;
        default:
            // An unknown mode leaves the region unchanged.
            return RGN_ERROR;
    }
    m_area = area;
    // The outline no longer describes the combined area, and PtInRegion would answer from it if
    // the flag stayed set.
    m_isPolygon = false;
    m_polygon.clear();
    return Type();
}

int CRgn::OffsetRgn(int x, int y) {
    if (!GetSafeHandle())
        return RGN_ERROR;
    m_area.translate(x, y);
    // The outline moves with the pixels, so hit tests and the area stay in step.
    m_polygon.translate(x, y);
    return Type();
}

int CRgn::GetRgnBox(LPRECT rect) const {
    if (!rect || !GetSafeHandle())
        return RGN_ERROR;
    // QRect's right and bottom are inclusive, hence the + 1 below.
    const QRect box = m_area.boundingRect();
    *rect = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return Type();
}

BOOL CRgn::PtInRegion(int x, int y) const {
    if (!GetSafeHandle())
        return FALSE;
    if (m_isPolygon)
        return m_polygon.containsPoint(QPoint(x, y), m_fillRule) ? TRUE : FALSE;
    return m_area.contains(QPoint(x, y)) ? TRUE : FALSE;
}

CRgn* CRgn::FromHandle(HRGN handle) {
    return gdi::HandleAs<CRgn>(handle);
}

void CRgn::Reset() {
    m_area = QRegion();
    m_polygon.clear();
    m_isPolygon = false;
    m_fillRule = Qt::OddEvenFill;
}

namespace {
// Frees the region when creation failed, so a caller gets either a handle the table owns or null.
HRGN Adopt(CRgn* region, BOOL made) {
    if (!made) {
        delete region;
        return nullptr;
    }
    gdi::AdoptObject(region);
    return region->GetHandle();
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* region = new CRgn;
    return Adopt(region, region->CreateRectRgn(left, top, right, bottom));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    auto* region = new CRgn;
    return Adopt(region, region->CreatePolygonRgn(points, count, fillMode));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
    CRgn* d = CRgn::FromHandle(destination);
    // An unknown a or b arrives as null, which the method answers with RGN_ERROR, apart from b in
    // a copy.
    return d ? d->CombineRgn(CRgn::FromHandle(a), CRgn::FromHandle(b), mode) : RGN_ERROR;
}

int OffsetRgn(HRGN region, int x, int y) {
    CRgn* r = CRgn::FromHandle(region);
    return r ? r->OffsetRgn(x, y) : RGN_ERROR;
}

int GetRgnBox(HRGN region, LPRECT rect) {
    CRgn* r = CRgn::FromHandle(region);
    return r ? r->GetRgnBox(rect) : RGN_ERROR;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    CRgn* r = CRgn::FromHandle(region);
    return r ? r->PtInRegion(x, y) : FALSE;
}
