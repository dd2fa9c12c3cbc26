#include "frames/program_icon.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One picture of `size` pixels, drawn on a 64-unit grid.
QPixmap DrawIcon(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // A rounded tile of four squares, dark blue and pale.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 62, 62), 10, 10);
    p.setClipPath(tile);
    const QColor dark(24, 44, 120), light(214, 224, 240);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.fillRect(QRectF(1 + col * 31, 1 + row * 31, 31, 31), (row + col) % 2 ? light : dark);
    p.setClipping(false);

    // The pawn: head, collar, body and base, gold with a dark outline.
    QPainterPath pawn;
    pawn.addEllipse(QPointF(32, 17), 8, 8);
    pawn.addRoundedRect(QRectF(23, 25, 18, 5), 2, 2);
    QPainterPath body;
    body.moveTo(27, 30);
    body.lineTo(37, 30);
    body.cubicTo(38, 40, 42, 46, 45, 49);
    body.lineTo(19, 49);
    body.cubicTo(22, 46, 26, 40, 27, 30);
    body.closeSubpath();
    pawn.addPath(body);
    pawn.addRoundedRect(QRectF(15, 49, 34, 7), 3, 3);
    pawn.setFillRule(Qt::WindingFill);
    p.setPen(QPen(QColor(40, 24, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient gold(QPointF(16, 8), QPointF(48, 56));
    gold.setColorAt(0, QColor(255, 226, 120));
    gold.setColorAt(1, QColor(200, 140, 20));
    p.setBrush(gold);
    p.drawPath(pawn.simplified());
    return picture;
}

}  // namespace

const QIcon& ProgramIcon() {
    // Kept to the end of the process: pictures must not be freed after the GUI has gone.
    static const QIcon* icon = [] {
        auto* i = new QIcon;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            i->addPixmap(DrawIcon(size));
        return i;
    }();
    return *icon;
}
