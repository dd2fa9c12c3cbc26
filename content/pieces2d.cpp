// The 2-D pieces: outlines of our own in a 100 x 100 box (y down, base at 92), drawn by Qt's
// raster painter in grey levels that stand for positions on the piece ramp, then reduced to
// the set palette with hard edges (a sprite has one transparent index, no partial cover).
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "content/sets2d.h"

namespace content {

namespace {

// A turned piece: its right half from the top down, mirrored about x = 50.
QPainterPath Lathe(std::initializer_list<QPointF> half) {
    // The x of a point is its distance from the axis. The polygon runs down the right side and
    // back up the left in reverse order, so its edge does not cross itself: {9, 46} becomes (59,
    // 46) and later (41, 46).
    std::vector<QPointF> pts(half);
    QPolygonF poly;
    for (const auto& p : pts)
        poly << QPointF(50 + p.x(), p.y());
    for (auto it = pts.rbegin(); it != pts.rend(); ++it)
        poly << QPointF(50 - it->x(), it->y());
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath Circle(double x, double y, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(x, y), r, r);
    return p;
}

// `simple`: the plainer shapes of the diagram style.
QPainterPath Outline(int piece, bool simple) {
    // Pieces are numbered 0 to 5; another number leaves the path empty. Separate parts are joined
    // with united(), so the later stroke follows one silhouette instead of crossing the body where
    // parts overlap.
    QPainterPath path;
    switch (piece) {
        case 0:  // pawn
            path = simple ? Lathe({{0, 44}, {9, 46}, {15, 70}, {24, 80}, {24, 92}})
                          : Lathe({{0, 40},
                                   {7, 40},
                                   {13, 44},
                                   {13, 48},
                                   {8, 50},
                                   {10, 62},
                                   {15, 72},
                                   {21, 78},
                                   {22, 82},
                                   {26, 84},
                                   {26, 92}});
            // The head must reach into the body to fuse with it: the classic circle ends at y 43
            // and the body starts at 40, the simple one at 47 against 44.
            path = path.united(Circle(50, simple ? 34 : 31, simple ? 13 : 12));
            break;
        case 1:  // rook
            path = simple ? Lathe({{0, 14},
                                   {5, 14},
                                   {5, 22},
                                   {12, 22},
                                   {12, 14},
                                   {22, 14},
                                   {22, 32},
                                   {16, 36},
                                   {16, 72},
                                   {26, 78},
                                   {26, 92}})
                          : Lathe({{0, 14},
                                   {4, 14},
                                   {4, 22},
                                   {11, 22},
                                   {11, 14},
                                   {22, 14},
                                   {22, 30},
                                   {17, 35},
                                   {17, 64},
                                   {22, 72},
                                   {26, 78},
                                   {26, 84},
                                   {29, 86},
                                   {29, 92}});
            break;
        case 2: {  // knight, facing left
            QPolygonF poly;
            if (simple)
                poly << QPointF(26, 92) << QPointF(80, 92) << QPointF(78, 60) << QPointF(70, 30)
                     << QPointF(56, 14) << QPointF(48, 8) << QPointF(44, 16) << QPointF(30, 26)
                     << QPointF(14, 50) << QPointF(20, 60) << QPointF(40, 52) << QPointF(30, 72);
            else
                poly << QPointF(24, 92) << QPointF(80, 92) << QPointF(80, 84) << QPointF(75, 81)
                     << QPointF(78, 66) << QPointF(80, 50) << QPointF(75, 33) << QPointF(65, 20)
                     << QPointF(55, 15) << QPointF(50, 7) << QPointF(45, 14) << QPointF(40, 9)
                     << QPointF(37, 18) << QPointF(27, 26) << QPointF(19, 40) << QPointF(11, 52)
                     << QPointF(13, 60) << QPointF(21, 63) << QPointF(29, 57) << QPointF(40, 53)
                     << QPointF(34, 66) << QPointF(28, 76) << QPointF(30, 82) << QPointF(24, 84);
            path.addPolygon(poly);
            path.closeSubpath();
            break;
        }
        case 3:  // bishop
            path = simple
                       ? Lathe({{0, 16}, {12, 30}, {15, 46}, {8, 58}, {14, 78}, {24, 82}, {24, 92}})
                       : Lathe({{0, 16},
                                {6, 20},
                                {13, 30},
                                {16, 40},
                                {14, 50},
                                {8, 55},
                                {14, 58},
                                {14, 62},
                                {8, 64},
                                {11, 74},
                                {17, 80},
                                {20, 82},
                                {26, 84},
                                {26, 92}});
            // The ball overlaps the top of the mitre at y 16 by a small amount: its lower edge is
            // at 17, or 18 in the simple shape. Moving it up would leave it floating.
            path = path.united(Circle(50, 12, simple ? 6 : 5));
            break;
        case 4: {  // king
            path =
                simple
                    ? Lathe({{0, 24}, {18, 26}, {22, 36}, {14, 58}, {16, 78}, {26, 82}, {26, 92}})
                    : Lathe({{0, 22},
                             {10, 22},
                             {20, 26},
                             {23, 33},
                             {18, 46},
                             {13, 56},
                             {18, 60},
                             {18, 64},
                             {11, 66},
                             {14, 76},
                             {20, 80},
                             {22, 83},
                             {28, 85},
                             {28, 92}});
            QPainterPath cross;
            cross.addRect(QRectF(46.5, 2, 7, 21));
            cross.addRect(QRectF(40, 7, 20, 6.5));
            // The two bars overlap where they cross. simplified() merges them first, because the
            // path's default odd-even fill would otherwise leave a hole at the crossing.
            path = path.united(cross.simplified());
            break;
        }
        case 5: {  // queen
            path = simple ? Lathe({{0, 14},
                                   {6, 28},
                                   {12, 16},
                                   {16, 30},
                                   {24, 18},
                                   {16, 54},
                                   {15, 78},
                                   {26, 82},
                                   {26, 92}})
                          : Lathe({{0, 12},
                                   {5, 27},
                                   {10, 14},
                                   {15, 29},
                                   {22, 18},
                                   {17, 48},
                                   {12, 57},
                                   {17, 61},
                                   {17, 65},
                                   {11, 67},
                                   {14, 76},
                                   {20, 80},
                                   {22, 83},
                                   {28, 85},
                                   {28, 92}});
            // Distances from the axis and heights of the classic crown's points. The circles are
            // mirrored, so the middle one is added twice without effect. The simple crown has its
            // points up to 3.6 units away, still inside its larger radius of 4.5.
            const double tips[][2] = {{0, 12}, {10, 14}, {22, 18}};
            for (const auto& t : tips) {
                const double r = simple ? 4.5 : 4;
                path = path.united(Circle(50 + t[0], t[1] - 1, r));
                path = path.united(Circle(50 - t[0], t[1] - 1, r));
            }
            break;
        }
    }
    // Drops inner edges left by the unions, which would otherwise show up as lines when the path
    // is stroked.
    return path.simplified();
}

// The sculpted style's pieces: the classic ones a little broader, on a round turned plinth.
QPainterPath SculptedOutline(int piece) {
    // The calls apply to a point in reverse order: shift the axis to 0, widen, shift back. So x =
    // 76 becomes 50 + 26 x 1.1 = 78.6, and the axis at 50 stays put.
    QTransform broader;
    broader.translate(50, 0);
    broader.scale(1.1, 1);
    broader.translate(-50, 0);
    QPainterPath path = broader.map(Outline(piece, false));
    QPainterPath plinth;
    // The ellipse reaches down to y 94. Subtracting the strip from 92 on gives the plinth the same
    // flat base line as the other styles.
    plinth.addEllipse(QPointF(50, 88), 32, 6);
    QPainterPath cut;
    cut.addRect(QRectF(0, 92, 100, 8));
    return path.united(plinth).subtracted(cut).simplified();
}

// Lines cut into the body: the knight's eye and mane, the bishop's mitre slit, collars.
QPainterPath Details(int piece, bool simple) {
    // These paths are stroked, not filled, in the same 100 x 100 box as the outlines. Pawn and
    // rook have none and return an empty path, which draws nothing.
    QPainterPath d;
    switch (piece) {
        case 2:
            d.addEllipse(QPointF(41, 28), 3, 3);
            if (!simple) {
                d.moveTo(58, 20);
                d.quadTo(70, 40, 66, 70);
            }
            break;
        case 3:
            d.moveTo(52, 28);
            d.lineTo(58, 42);
            break;
        case 4:
        case 5:
            if (!simple) {
                // The collar stays inside the body, which at y 60 is 18 units wide on either side
                // of the king's axis and almost 16 on the queen's.
                d.moveTo(35, 60);
                d.lineTo(65, 60);
            }
            break;
        default:
            break;
    }
    return d;
}

// DrawPiece2D tests simple, radial and glass in that order and takes the first that is set, with a
// plain left-to-right gradient if none is. Hatching is independent and goes on top of whichever
// fill was chosen.
struct Look {
    bool simple;         // plain outlines, flat fill
    bool hatched;        // engraved lines across the body
    bool radial;         // lit from the upper left, strong shading
    bool glass;          // a bright vertical gleam
    double outlineGrey;  // the outline's place on the ramp (0 dark .. 255 light)
};

// Style 2 has no case of its own and takes the default look, as does an unknown number.
Look StyleLook(int style) {
    switch (style) {
        case 0:
            return {true, false, false, false, 0};
        case 1:
            return {false, false, false, true, 40};
        case 3:
            return {false, true, false, false, 0};
        case 4:
            return {false, false, true, false, 0};
        default:
            return {false, false, false, false, 0};
    }
}

}  // namespace

// Draws the piece in grey with soft edges at the sprite's final size, then turns each pixel into a
// palette index or leaves it transparent. `raised` adds the rim but does not move the piece, so
// both pictures line up. `size` indexes kSizes2D unchecked and must be valid.
Picture DrawPiece2D(int size, int style, int board, int piece, bool black, bool raised) {
    const Size2D& s = kSizes2D[size];
    Picture pic;
    pic.width = s.square - 2 * s.xOffset;
    pic.height = s.square - 2 * s.yOffset;
    pic.palette = Palette2D(style, board);
    pic.pixels.assign(std::size_t(pic.width) * pic.height, kIndexKey);

    const Look look = StyleLook(style);
    // The rim grows with the sprite but is at least one pixel: a width of 44 gives 2. The margin
    // is one pixel more, so the rim has room beside the body.
    const int halo = std::max(1, pic.width / 22);
    const double margin = halo + 1;
    const double box = std::min(pic.width, pic.height) - 2 * margin;
    QImage img(pic.width, pic.height, QImage::Format_ARGB32_Premultiplied);
    // Pixels that stay transparent here keep the key index later, since the reduction goes by
    // alpha.
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter's life before the image's pixels are read.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Centres the box across the picture and puts its lower edge on the bottom margin. For 40
        // x 50 pixels the halo is 1, the margin 2 and the box 36, so the origin moves to (2, 12).
        p.translate((pic.width - box) / 2.0, pic.height - margin - box);
        p.scale(box / 100.0, box / 100.0);
        const QPainterPath outline =
            style == 4 ? SculptedOutline(piece) : Outline(piece, look.simple);
        // Body: grey levels map onto the ramp, light at the top of the ramp.
        QBrush body;
        // The three channels are kept equal because the reduction below reads only red as the
        // position on the ramp.
        if (look.simple) {
            body = QColor(black ? 235 : 215, black ? 235 : 215, black ? 235 : 215);
        } else if (look.radial) {
            QRadialGradient g(QPointF(38, 30), 70);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(0.55, QColor(170, 170, 170));
            g.setColorAt(1, QColor(60, 60, 60));
            body = g;
        } else if (look.glass) {
            QLinearGradient g(QPointF(20, 0), QPointF(80, 0));
            g.setColorAt(0, QColor(150, 150, 150));
            g.setColorAt(0.3, QColor(255, 255, 255));
            g.setColorAt(0.42, QColor(170, 170, 170));
            g.setColorAt(1, QColor(110, 110, 110));
            body = g;
        } else {
            QLinearGradient g(QPointF(20, 0), QPointF(80, 0));
            g.setColorAt(0, QColor(250, 250, 250));
            g.setColorAt(0.45, QColor(215, 215, 215));
            g.setColorAt(1, QColor(120, 120, 120));
            body = g;
        }
        p.fillPath(outline, body);
        // Pen widths are given in sprite pixels through this factor, so lines keep their weight at
        // different sizes. With a box of 40 one pixel is 2.5 units.
        const double pixel = 100.0 / box;  // one sprite pixel in outline units
        const QColor line(int(look.outlineGrey), int(look.outlineGrey), int(look.outlineGrey));
        if (look.hatched) {
            p.save();
            // Without the clip the slanted lines would run across the background and become solid
            // pixels there.
            p.setClipPath(outline);
            p.setPen(QPen(QColor(90, 90, 90), 0.8 * pixel));
            // Lines lie 6 units apart, but at least three pixels, so that they do not run together
            // in small sprites. The pixel limit takes over below a box of 50: at 40 the step is
            // 7.5.
            const double step = std::max(3.0 * pixel, 6.0);
            for (double y = 0; y < 100; y += step)
                p.drawLine(QPointF(0, y), QPointF(100, y + 10));
            p.restore();
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(line, (look.simple ? 1.6 : 1.15) * pixel, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPath(Details(piece, look.simple));
        p.drawPath(outline);
    }
    const BYTE ramp = black ? kRampBlackPieces : kRampWhitePieces;
    // Marks the body apart from the picture, because the rim is written into the picture while the
    // body is still being searched; testing the picture would let the rim grow from itself.
    std::vector<bool> solid(pic.pixels.size(), false);
    for (int y = 0; y < pic.height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < pic.width; ++x) {
            // A pixel needs about 43 percent cover to belong to the piece, which turns the soft
            // edge into a hard one.
            const int a = qAlpha(row[x]);
            if (a < 110)
                continue;
            // The image stores colours multiplied by alpha, so dividing brings the true grey back:
            // red 86 at alpha 128 gives 171. The threshold above also rules out a division by
            // zero.
            const int grey = qRed(row[x]) * 255 / a;
            pic.At(x, y) =
                BYTE(ramp + std::clamp(grey * (kRampLength - 1) / 255, 0, kRampLength - 1));
            solid[std::size_t(y) * pic.width + x] = true;
        }
    }
    if (raised) {  // a bright rim around the piece that the player has picked up
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                if (solid[std::size_t(y) * pic.width + x])
                    continue;
                bool near = false;
                // Looks for a body pixel in a square window of `halo` pixels to each side, and
                // both loops stop at the first hit.
                for (int dy = -halo; dy <= halo && !near; ++dy)
                    for (int dx = -halo; dx <= halo && !near; ++dx) {
                        // The window may hang over the picture's edge, so the bounds are tested
                        // before the mask is read.
                        const int nx = x + dx, ny = y + dy;
                        near = nx >= 0 && ny >= 0 && nx < pic.width && ny < pic.height &&
                               solid[std::size_t(ny) * pic.width + nx];
                    }
                if (near)
                    pic.At(x, y) = kIndexHalo;
            }
    }
    // Comes after the rim, so the top-left pixel is transparent whatever the drawing put there.
    pic.At(0, 0) = kIndexKey;
    return pic;
}

}  // namespace content
