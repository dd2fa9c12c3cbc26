// The pixel-drawing family of CDIB: single pixels, lines, rectangles and quadrilaterals in the
// pen index, straight into the bits. Pixels outside the bitmap are ignored.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "media/dib.h"

void CDIB::SetPixel(int x, int y) {
    if (BYTE* p = GetPixelAddress(x, y))
        *p = BYTE(m_nPenIndex);
}

void CDIB::DrawHLine(int x1, int x2, int y) {
    if (x1 > x2)
        std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, Width() - 1);
    for (int x = x1; x <= x2; ++x)
        SetPixel(x, y);
}

// Bresenham's line from (x1, y1) towards (x2, y2), leaving out the end point.
void CDIB::DrawLine(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    while (x1 != x2 || y1 != y2) {
        SetPixel(x1, y1);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void CDIB::FrameRect(int left, int top, int right, int bottom) {
    DrawLine(left, top, right, top);
    DrawLine(right, top, right, bottom);
    DrawLine(right, bottom, left, bottom);
    DrawLine(left, bottom, left, top);
}

void CDIB::FillRect(int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y)
        DrawHLine(left, right - 1, y);
}

void CDIB::FrameQuad(const POINT p[4]) {
    for (int i = 0; i < 4; ++i)
        DrawLine(p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y);
}

// Scan-line fill: on each row, the crossings of the non-horizontal edges (each edge covering
// its upper end and not its lower one) sorted by x, filled in pairs from each crossing up to,
// not including, the next.
void CDIB::FillQuad(const POINT p[4]) {
    struct Edge {
        int yTop, yBottom;
        double x, slope;  // x at yTop, change of x per row
    };
    std::vector<Edge> edges;
    for (int i = 0; i < 4; ++i) {
        POINT a = p[i], b = p[(i + 1) % 4];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        edges.push_back({int(a.y), int(b.y), double(a.x), double(b.x - a.x) / double(b.y - a.y)});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return a.x != b.x ? a.x < b.x : a.slope < b.slope;
    });
    int top = Height(), bottom = 0;
    for (const Edge& e : edges) {
        top = std::min(top, e.yTop);
        bottom = std::max(bottom, e.yBottom);
    }
    std::vector<double> xs;
    for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y) {
        xs.clear();
        for (const Edge& e : edges)
            if (y >= e.yTop && y < e.yBottom)
                xs.push_back(e.x + e.slope * (y - e.yTop));
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int from = int(std::lround(xs[i])), to = int(std::lround(xs[i + 1]));
            if (to > from)
                DrawHLine(from, to - 1, y);
        }
    }
}
