// Small immediate-mode charts that draw straight into the caller's device context, with no
// off-screen buffer: Graph, an axis chart over two arrays of 16-bit values (margins, grid, axes,
// labels); LineGraph, its line series with point markers (the rating charts); BarGraph, a bar
// series; and WorldPlot, a mapping from a floating-point world window onto a pixel viewport with
// point, line, box and frame drawing (the game graph view).
//
// Callers make a chart on the heap, give it its rectangle, context and data, draw and delete it
// within one paint. Nothing here owns the context or the data arrays. GUI thread.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/pen.h"

class CDC;

// The message a bar chart shows for its unused notice.

class Graph {
  public:
    // Where the origin lies: kOriginMiddle at (left, top + half the height), kOriginBottom at
    // (left, bottom). SetRect chooses kOriginBottom; only BarGraph reads it.
    static constexpr int kOriginMiddle = 1;
    static constexpr int kOriginBottom = 2;

    Graph() = default;
    Graph(int left, int top, int right, int bottom);
    explicit Graph(const RECT& rect);
    virtual ~Graph() = default;

    // The series drawn over points first..end-1 in `color`; nothing in Graph.
    virtual void Draw(int first, int end, COLORREF color);
    // The series' own drawing without arguments; nothing in Graph.
    virtual void DrawSeries();

    // Forgets the arrays and takes the plot rectangle; the origin goes to the bottom left.
    void SetRect(const RECT& rect);
    // Puts the origin where `mode` (kOriginMiddle or kOriginBottom) says, in the rectangle.
    void SetOriginMode(int mode);
    // With `fixed` set, the next SetData takes `minimum`..`maximum` as the y range.
    void SetFixedYRange(int fixed, int minimum, int maximum);
    // Keeps the arrays (not owned) and computes ranges, margins and steps over `count` points.
    // A count of 0 (or less) keeps the arrays but leaves ranges and steps as they were: there is
    // no point to start the ranges from.
    void SetData(const std::int16_t* x, const std::int16_t* y, int count);
    void SetDC(CDC* dc) { m_pDC = dc; }

    // The plot rectangle in a solid 0x800000 brush.
    void FillBackground();
    // `rows` x `columns` grid lines in a solid 1-pixel 0x808000 pen.
    void DrawGrid(int rows, int columns);
    // The x axis through the origin and the y axis along the left edge, 2 pixels wide.
    void DrawAxes(COLORREF color);
    // "%d" of first + i under the x axis for every `step`-th point i.
    void DrawXLabels(int step, int first);
    // Ticks and the rating scale 0, 250 ... 2500 along the y axis.
    void DrawYLabels();

    // ---- What the data made of the chart ----
    int Count() const { return m_count; }
    int XStep() const { return m_xStep; }
    int YStep() const { return m_yStep; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }
    int OriginMode() const { return m_originMode; }
    int YMin() const { return m_yMin; }
    int YMax() const { return m_yMax; }
    int XMin() const { return m_xMin; }
    int XMax() const { return m_xMax; }
    // (y maximum + 15) - (y minimum - 15) + 1: the values' span with the margins.
    int YSpan() const { return m_ySpan; }

  protected:
    // How much of `height` value `y` reaches above the lower margin: height x (y - (y minimum -
    // 15)) / y span in floating point, truncated; 0 before any data.
    int Reach(int y, int height) const;
    // Whether points first..end-1 can be read, with end cut to the count.
    bool ClampRange(int* first, int* end) const;

    CDC* m_pDC = nullptr;
    int m_count = -1;
    int m_width = 0;
    int m_height = 0;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_xStep = 0;
    int m_yStep = 0;
    int m_marginXMin = 0;
    int m_marginXMax = 0;
    int m_marginYMin = 0;
    int m_marginYMax = 0;
    int m_ySpan = 0;
    int m_originX = 0;
    int m_originY = 0;
    int m_fixedY = 0;
    int m_fixedYMin = 0;
    int m_fixedYMax = 0;
    int m_originMode = 0;
    int m_xMin = 0;
    int m_yMin = 0;
    int m_xMax = 0;
    int m_yMax = 0;
    const std::int16_t* m_pX = nullptr;
    const std::int16_t* m_pY = nullptr;
};

// The line series: segments through the points in 0xFFFF00, the last in the caller's colour,
// and a small ellipse marker outlined in 0xFF0000 on each point.
class LineGraph : public Graph {
  public:
    using Graph::Graph;
    ~LineGraph() override = default;

    // The pixel of point i: x = origin x + i x step + 10, y = bottom - Reach(y[i], height).
    void Draw(int first, int end, COLORREF color) override;
    void DrawSeries() override {}
    POINT PointPixel(int i) const;
};

// A bar per point, one x step wide, rising from the origin line (or, in the middle mode,
// falling when the value rose from the previous point).
class BarGraph : public Graph {
  public:
    using Graph::Graph;
    ~BarGraph() override = default;

    void DrawSeries() override;
    // Shows message kTextBarGraphNotice; the arguments are not used.
    virtual void ShowNotice(int first, int second);
};

// A world window (floats) mapped onto a pixel viewport. Construction: viewport (0, 0)-(200,
// 200), world -1..1 on both axes, a solid black 1-pixel pen on a white background. A world
// window whose y0 lies above y1 turns the picture upright. UpdateScale must follow every change
// of viewport or world.
class WorldPlot {
  public:
    WorldPlot();
    virtual ~WorldPlot() = default;

    // Stores the context (not owned) and selects the plot pen into it.
    void SetDC(CDC* dc);
    void SetViewport(int left, int top, int right, int bottom);
    void SetWorld(float x0, float y0, float x1, float y1);
    // Pixels per world unit from the viewport and the world window.
    void UpdateScale();

    int WorldToPixelX(float wx) const;
    int WorldToPixelY(float wy) const;
    float PixelToWorldX(int px) const;
    float PixelToWorldY(int py) const;

    // One pixel in the pen colour.
    void Point(float wx, float wy);
    void MoveTo(float wx, float wy);
    void LineTo(float wx, float wy);
    // Sets every pixel from (pixel of x0 + 1, pixel of y0 + 1) up to but not including (pixel
    // of x1, pixel of y1) to `color`, one by one: the inside of the box's outline when (x0, y0)
    // is its top-left corner on the screen; nothing when the corners are the other way round.
    void FillBox(float x0, float y0, float x1, float y1, COLORREF color);
    // A line from world (0, 0) to (x1, 0) and one from (0, y0) to (0, y1).
    void DrawAxes();
    // The outline of the viewport.
    void DrawFrame();

    float XScale() const { return m_xScale; }
    float YScale() const { return m_yScale; }
    COLORREF PenColor() const { return m_penColor; }

  private:
    CDC* m_pDC = nullptr;
    CPen m_pen;
    COLORREF m_backColor = 0xFFFFFF;
    COLORREF m_penColor = 0x000000;
    int m_left = 0;
    int m_right = 200;
    int m_top = 0;
    int m_bottom = 200;
    float m_x0 = -1.0f;
    float m_x1 = 1.0f;
    float m_y0 = -1.0f;
    float m_y1 = 1.0f;
    float m_xScale = 100.0f;
    float m_yScale = 100.0f;
};
