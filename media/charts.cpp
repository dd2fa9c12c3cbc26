/*
 * Draws charts by turning data values into pixel positions and issuing GDI calls at once on a
 * borrowed device context. In the Graph family, SetRect fixes the plot area, SetData derives
 * ranges and steps from it, and the drawing calls read those results, so they must come in that
 * order. LineGraph and BarGraph share Reach for heights and ClampRange to keep indexes inside the
 * data. WorldPlot is separate: it maps float coordinates through a scale that UpdateScale has to
 * refresh after a change of window.
 */
#include "media/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/afx/msgbox.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "resources/string_ids.h"

namespace {

// The margin added around the data's range on both axes.
constexpr int kMargin = 15;

// COLORREF holds red in its lowest byte, so 0xFF0000 is blue, 0x0000FF red and 0xFFFF00 cyan.
constexpr COLORREF kBackgroundColor = 0x800000;
constexpr COLORREF kGridColor = 0x808000;
constexpr COLORREF kSegmentColor = 0xFFFF00;
constexpr COLORREF kMarkerColor = 0xFF0000;
constexpr COLORREF kRisingBarColor = 0xFF0000;
constexpr COLORREF kFallingBarColor = 0x0000FF;

// Pixels right of a point's step position where its marker and label sit.
constexpr int kPointInset = 10;

void DrawNumber(CDC* dc, int x, int y, int value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    // Transparent mode leaves the background and grid visible between the digits; the old mode
    // goes back for the caller's own text.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(x, y, text, length);
    dc->SetBkMode(oldMode);
}

}  // namespace

// ---- Graph -------------------------------------------------------------------------------------

Graph::Graph(int left, int top, int right, int bottom) {
    SetRect(RECT{left, top, right, bottom});
}

Graph::Graph(const RECT& rect) {
    SetRect(rect);
}

void Graph::Draw(int, int, COLORREF) {}
void Graph::DrawSeries() {}

// Clearing the arrays keeps the series from being drawn with steps made for another rectangle;
// SetData must follow. The origin mode is reset as well, so SetOriginMode comes after this call.
void Graph::SetRect(const RECT& rect) {
    m_pX = nullptr;
    m_pY = nullptr;
    m_width = rect.right - rect.left;
    m_height = rect.bottom - rect.top;
    m_left = rect.left;
    m_top = rect.top;
    m_right = rect.right;
    m_bottom = rect.bottom;
    SetOriginMode(kOriginBottom);
}

void Graph::SetOriginMode(int mode) {
    m_originMode = mode;
    m_originX = m_left;
    m_originY = mode == kOriginMiddle ? m_top + int(m_height * 0.5) : m_bottom;
}

// Nothing is recomputed here, and SetRect leaves these values alone, so the range holds for each
// later SetData until it is changed.
void Graph::SetFixedYRange(int fixed, int minimum, int maximum) {
    m_fixedY = fixed;
    m_fixedYMin = minimum;
    m_fixedYMax = maximum;
}

void Graph::SetData(const std::int16_t* x, const std::int16_t* y, int count) {
    m_pX = x;
    m_pY = y;
    m_count = count;
    if (count <= 0 || !x || !y)
        return;  // no point 0 to start the ranges from: they stay as they were
    m_xMin = m_xMax = x[0];
    m_yMin = m_yMax = y[0];
    for (int i = 1; i < count; ++i) {
        m_xMin = std::min<int>(m_xMin, x[i]);
        m_xMax = std::max<int>(m_xMax, x[i]);
        m_yMin = std::min<int>(m_yMin, y[i]);
        m_yMax = std::max<int>(m_yMax, y[i]);
    }
    // Replaces the scanned y range, so values outside the fixed one can be plotted beyond the
    // rectangle.
    if (m_fixedY) {
        m_yMin = m_fixedYMin;
        m_yMax = m_fixedYMax;
    }
    m_marginXMin = m_xMin - kMargin;
    m_marginXMax = m_xMax + kMargin;
    m_marginYMin = m_yMin - kMargin;
    m_marginYMax = m_yMax + kMargin;
    // The span counts both ends: values 1000 to 1200 get margins 985 and 1215 and a span of 231.
    m_ySpan = m_marginYMax - m_marginYMin + 1;
    // Whole pixels only: a width of 300 with 7 points gives steps of 42 and leaves 6 pixels unused
    // at the right. More points than pixels give a step of 0.
    m_xStep = m_width / count;
    m_yStep = m_height / count;
}

int Graph::Reach(int y, int height) const {
    if (m_ySpan <= 0)
        return 0;
    // With values 1000 to 1200 and a height of 231, 1000 reaches 15 pixels and 1200 reaches 215,
    // so neither touches the edge of the plot.
    return int(std::trunc(double(height) * double(y - m_marginYMin) / double(m_ySpan)));
}

bool Graph::ClampRange(int* first, int* end) const {
    *first = std::max(*first, 0);
    *end = std::min(*end, m_count);
    // False after SetRect, when the arrays are null, and before the first SetData, when the count
    // is -1. The bounds are cut in the caller's variables either way.
    return m_pX && m_pY && *first < *end;
}

void Graph::FillBackground() {
    if (!m_pDC)
        return;
    CBrush brush(kBackgroundColor);
    RECT r{m_left, m_top, m_right, m_bottom};
    m_pDC->FillRect(&r, &brush);
}

void Graph::DrawGrid(int rows, int columns) {
    if (!m_pDC || rows <= 0 || columns <= 0)
        return;
    CPen pen(PS_SOLID, 1, kGridColor);
    CPen* old = m_pDC->SelectObject(&pen);
    const int columnSpacing = m_width / columns;
    // Lines start at the left edge and stop before the right one: 10 columns in 100 pixels stand
    // at 0, 10 up to 90. Rows go up from the bottom in the same way.
    for (int j = 0; j < columns; ++j) {
        m_pDC->MoveTo(m_originX + j * columnSpacing, m_bottom);
        m_pDC->LineTo(m_originX + j * columnSpacing, m_top);
    }
    const int rowSpacing = m_height / rows;
    for (int i = 0; i < rows; ++i) {
        m_pDC->MoveTo(m_originX, m_bottom - i * rowSpacing);
        m_pDC->LineTo(m_right, m_bottom - i * rowSpacing);
    }
    // The pen is a local that ends with this call, so the context must not keep it selected.
    m_pDC->SelectObject(old);
}

void Graph::DrawAxes(COLORREF color) {
    if (!m_pDC)
        return;
    CPen pen(PS_SOLID, 2, color);
    CPen* old = m_pDC->SelectObject(&pen);
    m_pDC->MoveTo(m_originX, m_originY);
    m_pDC->LineTo(m_originX + m_width, m_originY);
    m_pDC->MoveTo(m_originX, m_bottom);
    m_pDC->LineTo(m_originX, m_top);
    m_pDC->SelectObject(old);
}

void Graph::DrawXLabels(int step, int first) {
    if (!m_pDC || step <= 0)
        return;
    // Uses the same step and inset as LineGraph::PointPixel, so a label stands under its marker. A
    // step of 5 with first = 1 prints 1, 6, 11.
    for (int i = 0; i < m_count; i += step)
        DrawNumber(m_pDC, m_originX + i * m_xStep + kPointInset, m_originY + 8, first + i);
}

void Graph::DrawYLabels() {
    if (!m_pDC)
        return;
    const int spacing = m_height / 10;
    // Eleven ticks, each 10 pixels wide across the axis. The numbers are fixed and do not follow
    // the range SetData found.
    for (int k = 0; k <= 10; ++k) {
        const int y = m_bottom - k * spacing;
        for (int x = m_originX - 5; x <= m_originX + 4; ++x)
            m_pDC->SetPixel(x, y, 0x000000);
        DrawNumber(m_pDC, m_originX - 40, y - 10, k * 250);
    }
}

// ---- LineGraph ---------------------------------------------------------------------------------

POINT LineGraph::PointPixel(int i) const {
    return POINT{m_originX + i * m_xStep + kPointInset, m_bottom - Reach(m_pY[i], m_height)};
}

void LineGraph::Draw(int first, int end, COLORREF color) {
    if (!m_pDC || !ClampRange(&first, &end))
        return;
    CPen segmentPen(PS_SOLID, 2, kSegmentColor);
    CPen lastPen(PS_SOLID, 2, color);
    CPen markerPen(PS_SOLID, 2, kMarkerColor);
    CPen* old = m_pDC->SelectObject(&segmentPen);
    m_pDC->MoveTo(m_originX + first + kPointInset, PointPixel(0).y);
    for (int i = first; i < end; ++i) {
        // Changing the pen before the final LineTo gives just that segment the caller's colour.
        if (i == end - 1)
            m_pDC->SelectObject(&lastPen);
        const POINT p = PointPixel(i);
        m_pDC->LineTo(p.x, p.y);
    }
    m_pDC->SelectObject(&markerPen);
    // A second pass, so that the markers lie on top of the finished line.
    for (int i = first; i < end; ++i) {
        const POINT p = PointPixel(i);
        m_pDC->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    }
    m_pDC->SelectObject(old);
}

// ---- BarGraph ----------------------------------------------------------------------------------

void BarGraph::DrawSeries() {
    int first = 0, end = m_count;
    if (!m_pDC || !ClampRange(&first, &end))
        return;
    CPen risingPen(PS_SOLID, 1, kRisingBarColor);
    CPen fallingPen(PS_SOLID, 1, kFallingBarColor);
    CPen* old = m_pDC->SelectObject(&risingPen);
    const bool middle = m_originMode == kOriginMiddle;
    // Bars leave the middle line in both directions, so each side has half the height to fill.
    const int fullHeight = middle ? int(m_height * 0.5) : m_height;
    int previousTop = m_originY;
    for (int i = 0; i < end; ++i) {
        const int x = m_originX + i * m_xStep;
        const int reach = Reach(m_pY[i], fullHeight);
        if (middle) {
            // The comparison is by value, not by pixel: a drop from the previous point goes up, a
            // rise or an equal value goes down. Values 5, 3, 3 give up, up, down.
            const bool up = i == 0 || m_pY[i] < m_pY[i - 1];
            m_pDC->SelectObject(up ? &risingPen : &fallingPen);
            if (up)
                m_pDC->Rectangle(x, m_originY - reach, x + m_xStep, m_originY);
            else
                m_pDC->Rectangle(x, m_originY, x + m_xStep, m_originY + reach);
        } else {
            const int top = m_originY - reach;
            // A smaller y is higher on the screen. With the origin at 200 and reaches of 50, 80,
            // 80, the tops are 150, 120, 120, drawn rising, rising, falling: an equal bar counts
            // as falling.
            m_pDC->SelectObject(top < previousTop ? &risingPen : &fallingPen);
            m_pDC->Rectangle(x, top, x + m_xStep, m_originY);
            previousTop = top;
        }
    }
    m_pDC->SelectObject(old);
}

void BarGraph::ShowNotice(int, int) {
    AfxMessageBox(kTextBarGraphNotice);
}

// ---- WorldPlot ---------------------------------------------------------------------------------

WorldPlot::WorldPlot() {
    m_pen.CreatePen(PS_SOLID, 1, m_penColor);
    UpdateScale();
}

// Selected once here instead of in each call: LineTo draws with whatever pen the context holds,
// while Point always uses m_penColor.
void WorldPlot::SetDC(CDC* dc) {
    m_pDC = dc;
    if (m_pDC)
        m_pDC->SelectObject(&m_pen);
}

void WorldPlot::SetViewport(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void WorldPlot::SetWorld(float x0, float y0, float x1, float y1) {
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
}

// Each axis is handled by itself, and a scale may be negative: y from 1 to -1 over 200 pixels
// gives -100, so world 0.5 lands 50 pixels below the top.
void WorldPlot::UpdateScale() {
    // An empty world window has no scale; the previous one stays.
    if (m_x1 != m_x0)
        m_xScale = float(m_right - m_left) / (m_x1 - m_x0);
    if (m_y1 != m_y0)
        m_yScale = float(m_bottom - m_top) / (m_y1 - m_y0);
}

int WorldPlot::WorldToPixelX(float wx) const {
    return m_left + int(std::trunc((wx - m_x0) * m_xScale));
}

int WorldPlot::WorldToPixelY(float wy) const {
    return m_top + int(std::trunc((wy - m_y0) * m_yScale));
}

// Inverts the scaling but not the truncation, so a converted point may come back up to a pixel
// away.
float WorldPlot::PixelToWorldX(int px) const {
    return m_x0 + float(px - m_left) / m_xScale;
}

float WorldPlot::PixelToWorldY(int py) const {
    return m_y0 + float(py - m_top) / m_yScale;
}

void WorldPlot::Point(float wx, float wy) {
    if (m_pDC)
        m_pDC->SetPixel(WorldToPixelX(wx), WorldToPixelY(wy), m_penColor);
}

void WorldPlot::MoveTo(float wx, float wy) {
    if (m_pDC)
        m_pDC->MoveTo(WorldToPixelX(wx), WorldToPixelY(wy));
}

void WorldPlot::LineTo(float wx, float wy) {
    if (m_pDC)
        m_pDC->LineTo(WorldToPixelX(wx), WorldToPixelY(wy));
}

void WorldPlot::FillBox(float x0, float y0, float x1, float y1, COLORREF color) {
    if (!m_pDC)
        return;
    // The + 1 spares the outline on the left and top, and the exclusive loops spare it on the
    // right and bottom: corners at pixels 10 and 20 fill 11 to 19.
    int left = WorldToPixelX(x0) + 1, top = WorldToPixelY(y0) + 1;
    int right = WorldToPixelX(x1), bottom = WorldToPixelY(y1);
    // Pixels outside the clip would be dropped one by one: leave them out of the loop.
    RECT clip;
    m_pDC->GetClipBox(&clip);
    left = std::max<int>(left, clip.left);
    top = std::max<int>(top, clip.top);
    right = std::min<int>(right, clip.right);
    bottom = std::min<int>(bottom, clip.bottom);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            m_pDC->SetPixel(x, y, color);
}

// Needs no context check, since MoveTo and LineTo each make their own.
void WorldPlot::DrawAxes() {
    MoveTo(0.0f, 0.0f);
    LineTo(m_x1, 0.0f);
    MoveTo(0.0f, m_y0);
    LineTo(0.0f, m_y1);
}

void WorldPlot::DrawFrame() {
    if (!m_pDC)
        return;
    // Works in viewport pixels, past the world scale. LineTo omits its end pixel, so each corner
    // is drawn by the line that starts there and the last line closes the outline.
    m_pDC->MoveTo(m_left, m_top);
    m_pDC->LineTo(m_right, m_top);
    m_pDC->LineTo(m_right, m_bottom);
    m_pDC->LineTo(m_left, m_bottom);
    m_pDC->LineTo(m_left, m_top);
}
