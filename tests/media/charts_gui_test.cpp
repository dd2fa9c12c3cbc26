// The charts drawn into a real device context on an image: the ranges and steps the data make,
// the grid, ticks, labels, line series and bars at their pixels, and the world plot's mapping,
// boxes, frame and axes.
#include "media/charts.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/win/library.h"
#include "tests/board/support/resource_suite.h"

namespace {

using Suite = board_test::ResourceSuite;

// A white 500 x 320 image with a context on it.
struct Canvas {
    QImage image{500, 320, QImage::Format_RGB32};
    CDC dc;
    Canvas() {
        image.fill(Qt::white);
        dc.Attach(&image);
    }
    ~Canvas() { dc.DeleteDC(); }
    COLORREF At(int x, int y) const {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Whether any pixel of the rectangle (right and bottom excluded) has `color`.
    bool Any(int left, int top, int right, int bottom, COLORREF color) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == color)
                    return true;
        return false;
    }
};

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

class ChartsTest : public Suite {};

TEST_F(ChartsTest, DataGiveRangesMarginsAndSteps) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> y;
        bool fixed;
        int yMin, yMax, span, xStep, yStep;
    };
    // The plot is 380 x 250 (the record dialog's).
    const Case cases[] = {
        {"free range", {1200, 1350, 1100, 1500}, false, 1100, 1500, 431, 95, 62},
        {"one point", {1600}, false, 1600, 1600, 31, 380, 250},
        {"fixed range wins over the data", {1200, 2600, -40}, true, 0, 2500, 2531, 126, 83},
        {"negative values", {-300, -100}, false, -300, -100, 231, 190, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineGraph g(60, 40, 440, 290);
        g.SetFixedYRange(c.fixed, 0, 2500);
        std::vector<std::int16_t> x;
        for (std::size_t i = 0; i < c.y.size(); ++i)
            x.push_back(std::int16_t(i + 1));
        g.SetData(x.data(), c.y.data(), int(c.y.size()));
        EXPECT_EQ(g.Count(), int(c.y.size()));
        EXPECT_EQ(g.XMin(), 1);
        EXPECT_EQ(g.XMax(), int(c.y.size()));
        EXPECT_EQ(g.YMin(), c.yMin);
        EXPECT_EQ(g.YMax(), c.yMax);
        EXPECT_EQ(g.YSpan(), c.span);
        EXPECT_EQ(g.XStep(), c.xStep);
        EXPECT_EQ(g.YStep(), c.yStep);
        EXPECT_EQ(g.OriginX(), 60);
        EXPECT_EQ(g.OriginY(), 290);
        EXPECT_EQ(g.OriginMode(), Graph::kOriginBottom);
    }
}

TEST_F(ChartsTest, NoPointsLeaveTheRangesAndStepsAsTheyWere) {
    LineGraph g(60, 40, 440, 290);
    const std::int16_t x[] = {1, 2}, y[] = {1000, 1400};
    g.SetData(x, y, 2);
    // An empty history: point 0 is not the history's and must not be read.
    const std::int16_t beyondX[] = {-7}, beyondY[] = {3000};
    g.SetData(beyondX, beyondY, 0);
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.YMin(), 1000);
    EXPECT_EQ(g.YMax(), 1400);
    EXPECT_EQ(g.YSpan(), 431);
    EXPECT_EQ(g.XStep(), 190);
    // Drawing nothing draws nothing.
    Canvas canvas;
    g.SetDC(&canvas.dc);
    g.Draw(0, 5, 0x0000FF);
    EXPECT_FALSE(canvas.Any(0, 0, 500, 320, 0xFF0000));
}

// The player record's chart: fixed 0..2500 over 250 pixels, span 2531. The value 2500 lies at
// 290 - trunc(250 x 2515 / 2531) = 42, 2 pixels below the top label's line (y 40): 16/2531 of
// the height, the truncation rounding it up; 0 lies at 290 - trunc(250 x 15 / 2531) = 289.
TEST_F(ChartsTest, RatingChartPutsValuesAtTheFormulasRows) {
    Canvas canvas;
    LineGraph g(60, 40, 440, 290);
    g.SetFixedYRange(1, 0, 2500);
    const std::int16_t x[] = {1, 2, 3, 4}, y[] = {2500, 0, 1250, 2500};
    g.SetData(x, y, 4);
    EXPECT_EQ(g.PointPixel(0).y, 42);
    EXPECT_EQ(g.PointPixel(1).y, 289);
    EXPECT_EQ(g.PointPixel(2).y, 290 - int(250.0 * 1265 / 2531));
    EXPECT_EQ(g.PointPixel(3).x, 60 + 3 * 95 + 10);

    g.SetDC(&canvas.dc);
    g.DrawYLabels();
    // Ticks: 10 black pixels from origin x - 5 to origin x + 4 every 25 rows, 0 at the bottom.
    for (int k = 0; k <= 10; ++k) {
        const int row = 290 - k * 25;
        SCOPED_TRACE(row);
        for (int px = 55; px <= 64; ++px)
            EXPECT_EQ(canvas.At(px, row), kBlack) << px;
        EXPECT_EQ(canvas.At(54, row), kWhite);
        EXPECT_EQ(canvas.At(65, row), kWhite);
    }
    // The scale's numbers: "2500" at (20, 30) is the text the context draws there.
    Canvas expected;
    expected.dc.SetBkMode(TRANSPARENT);
    for (int k = 0; k <= 10; ++k) {
        const std::string text = std::to_string(k * 250);
        expected.dc.TextOut(20, 290 - k * 25 - 10, text.c_str());
        for (int px = 55; px <= 64; ++px)
            expected.dc.SetPixel(px, 290 - k * 25, kBlack);
    }
    EXPECT_EQ(canvas.image, expected.image);

    // The markers centre on the rows: 2500's marker outline reaches no higher than row 40.
    g.Draw(0, 4, 0xFFFF00);
    const POINT top = g.PointPixel(0);
    EXPECT_TRUE(canvas.Any(top.x - 3, top.y - 3, top.x + 4, top.y + 4, 0xFF0000));
    EXPECT_FALSE(canvas.Any(top.x - 3, 0, top.x + 4, 39, 0xFF0000));
}

TEST_F(ChartsTest, XLabelsNumberEveryStepthPointFromTheFirstNumber) {
    Canvas canvas;
    LineGraph g(60, 40, 440, 290);
    const std::int16_t x[] = {0, 1, 2, 3, 4, 5}, y[] = {10, 20, 30, 40, 50, 60};
    g.SetData(x, y, 6);
    g.SetDC(&canvas.dc);
    g.DrawXLabels(2, 5);
    // Points 0, 2, 4 carry 5, 7, 9 below the axis; 1, 3, 5 carry nothing.
    Canvas expected;
    expected.dc.SetBkMode(TRANSPARENT);
    for (int i : {0, 2, 4}) {
        const std::string text = std::to_string(5 + i);
        expected.dc.TextOut(60 + i * 63 + 10, 290 + 8, text.c_str());
    }
    EXPECT_EQ(canvas.image, expected.image);
    EXPECT_NE(expected.image, QImage(Canvas().image)) << "the labels drew something";
}

// The king scene's chart: (212, 80)-(412, 200), 5 rows and 10 columns.
TEST_F(ChartsTest, GridLinesStartAtTheOriginAndStopShortOfTheFarEdges) {
    Canvas canvas;
    LineGraph g(212, 80, 412, 200);
    g.SetDC(&canvas.dc);
    g.FillBackground();
    g.DrawGrid(5, 10);
    constexpr COLORREF grid = 0x808000, background = 0x800000;
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(canvas.At(212 + j * 20, 150), grid) << "column " << j;
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(canvas.At(300, 200 - i * 24), grid) << "row " << i;
    EXPECT_EQ(canvas.At(222, 150), background);
    EXPECT_EQ(canvas.At(411, 150), background) << "no column at the right edge";
    EXPECT_EQ(canvas.At(300, 80), background) << "no row at the top";
}

TEST_F(ChartsTest, LineSeriesDrawsTheLastSegmentInTheGivenColour) {
    Canvas canvas;
    LineGraph g(212, 80, 412, 200);
    const std::int16_t x[] = {1, 2, 3}, y[] = {1500, 1500, 1500};
    g.SetData(x, y, 3);
    g.SetDC(&canvas.dc);
    g.DrawAxes(kBlack);
    g.Draw(0, 3, 0x0000FF);
    const POINT p0 = g.PointPixel(0), p1 = g.PointPixel(1), p2 = g.PointPixel(2);
    ASSERT_EQ(p0.y, p2.y);
    auto column = [&](int x, COLORREF c) { return canvas.Any(x, p0.y - 1, x + 1, p0.y + 2, c); };
    EXPECT_TRUE(column((p0.x + p1.x) / 2, 0xFFFF00));
    EXPECT_FALSE(column((p0.x + p1.x) / 2, 0x0000FF));
    EXPECT_TRUE(column((p1.x + p2.x) / 2, 0x0000FF));
    EXPECT_FALSE(column((p1.x + p2.x) / 2, 0xFFFF00));
    EXPECT_FALSE(column(p2.x + 6, 0x0000FF)) << "nothing past the last point";
    for (const POINT& p : {p0, p1, p2})
        EXPECT_TRUE(canvas.Any(p.x - 3, p.y - 3, p.x + 4, p.y + 4, 0xFF0000)) << p.x;
    // The axes: along the bottom and up the left edge.
    EXPECT_TRUE(canvas.Any(300, 199, 301, 202, kBlack));
    EXPECT_TRUE(canvas.Any(211, 140, 214, 141, kBlack));
}

TEST_F(ChartsTest, BarsRiseFromTheOriginColouredByTheirChangeAndTheNoticeIsTheLibrarys) {
    Canvas canvas;
    BarGraph g(100, 100, 400, 300);
    const std::int16_t x[] = {1, 2, 3}, y[] = {1000, 1400, 1200};
    g.SetData(x, y, 3);
    g.SetDC(&canvas.dc);
    g.DrawSeries();
    // Bar i spans x 100 + 100 i .. 200 + 100 i; a bar higher than the previous is 0xFF0000.
    const int h1 = int(200.0 * (1400 - 985) / 431);
    EXPECT_EQ(canvas.At(200, 250), 0xFF0000) << "bar 1 rose";
    EXPECT_EQ(canvas.At(250, 300 - h1), 0xFF0000) << "bar 1's top";
    EXPECT_EQ(canvas.At(300, 290), 0x0000FF) << "bar 2 fell";

    std::string shown;
    win::SetMessageBoxResponder([&](const std::string& text, UINT) {
        shown = text;
        return IDOK;
    });
    g.ShowNotice(0, 0);
    win::SetMessageBoxResponder(nullptr);
    CString expected;
    ASSERT_TRUE(expected.LoadString(kTextBarGraphNotice));
    EXPECT_EQ(shown, std::string(LPCSTR(expected)));
}

TEST_F(ChartsTest, WorldPlotMapsTheWorldWindowOntoTheViewport) {
    WorldPlot plot;
    EXPECT_EQ(plot.WorldToPixelX(-1.0f), 0);
    EXPECT_EQ(plot.WorldToPixelY(1.0f), 200);
    plot.SetViewport(50, 50, 300, 250);
    plot.SetWorld(0.0f, 4.0f, 10.0f, -4.0f);  // y0 above y1: upright
    plot.UpdateScale();
    EXPECT_FLOAT_EQ(plot.XScale(), 25.0f);
    EXPECT_FLOAT_EQ(plot.YScale(), -25.0f);
    EXPECT_EQ(plot.WorldToPixelX(4.0f), 150);
    EXPECT_FLOAT_EQ(plot.PixelToWorldX(150), 4.0f);
    EXPECT_FLOAT_EQ(plot.PixelToWorldX(162), 4.48f);
    EXPECT_EQ(plot.WorldToPixelY(4.0f), 50);
    EXPECT_EQ(plot.WorldToPixelY(0.0f), 150);
    EXPECT_EQ(plot.WorldToPixelY(-4.0f), 250);
    EXPECT_EQ(plot.WorldToPixelY(1.5f), 112) << "62.5 pixels down, truncated";
    EXPECT_FLOAT_EQ(plot.PixelToWorldY(150), 0.0f);
}

TEST_F(ChartsTest, WorldPlotFillsTheInsideOfABoxAndDrawsFrameAndAxes) {
    Canvas canvas;
    WorldPlot plot;
    plot.SetViewport(50, 50, 300, 250);
    plot.SetWorld(0.0f, 4.0f, 10.0f, -4.0f);
    plot.UpdateScale();
    plot.SetDC(&canvas.dc);
    // From x 1 to 2 (pixels 75, 100) and y 2 down to 0 (pixels 100, 150).
    plot.FillBox(1.0f, 2.0f, 2.0f, 0.0f, 0x0000FF);
    EXPECT_EQ(canvas.At(76, 101), 0x0000FF);
    EXPECT_EQ(canvas.At(99, 149), 0x0000FF);
    EXPECT_EQ(canvas.At(75, 120), kWhite);
    EXPECT_EQ(canvas.At(100, 120), kWhite);
    EXPECT_EQ(canvas.At(80, 100), kWhite);
    EXPECT_EQ(canvas.At(80, 150), kWhite);
    // Corners the other way round on the screen fill nothing.
    plot.FillBox(3.0f, 0.0f, 4.0f, 2.0f, 0xFF0000);
    EXPECT_FALSE(canvas.Any(0, 0, 500, 320, 0xFF0000));

    plot.DrawFrame();
    plot.DrawAxes();
    plot.Point(6.0f, 1.5f);
    for (POINT p : {POINT{50, 50}, POINT{175, 50}, POINT{300, 120}, POINT{300, 250},
                    POINT{175, 250}, POINT{50, 200}, POINT{200, 150}})
        EXPECT_EQ(canvas.At(p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(canvas.At(200, 112), kBlack) << "the point at (6, 1.5)";
    EXPECT_EQ(canvas.At(200, 113), kWhite);
}

}  // namespace
