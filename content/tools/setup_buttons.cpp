// kestrix-setup-buttons <folder>: the 52 pictures of the set-up palette's buttons, drawn from
// the 2-D sets' medium Staunton pieces: "<stem><state>.png" for the stems BQ BK BB BR BN BP WQ WK
// WB WR WN WP EMPTY and the states U (up), D (pressed), F (focused) and X (disabled). They go
// into the resource library at build time.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "content/sets2d.h"

namespace {

constexpr int kButton = 40;
constexpr int kSizeMedium = 2;
constexpr int kStyleStaunton = 2;

QImage ToImage(const content::Picture& p) {
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const BYTE i = p.At(x, y);
            image.setPixel(
                x, y, i == content::kIndexKey ? qRgba(0, 0, 0, 0) : (0xFF000000u | p.palette[i]));
        }
    return image;
}

// One state of a button: a square face, the piece (or nothing) centred on it.
QImage Face(const QImage* piece, char state) {
    QImage face(kButton, kButton, QImage::Format_ARGB32);
    const QColor ground = state == 'D' ? QColor(0xB8, 0xA0, 0x78) : QColor(0xE8, 0xD8, 0xB0);
    face.fill(ground);
    QPainter p(&face);
    if (piece) {
        const int shift = state == 'D' ? 1 : 0;
        p.drawImage((kButton - piece->width()) / 2 + shift, (kButton - piece->height()) / 2 + shift,
                    *piece);
    }
    if (state == 'F') {
        p.setPen(QPen(QColor(0x30, 0x60, 0xC0), 2));
        p.drawRect(1, 1, kButton - 3, kButton - 3);
    }
    p.end();
    if (state == 'X')
        for (int y = 0; y < kButton; ++y)
            for (int x = 0; x < kButton; ++x) {
                const int g = (qGray(face.pixel(x, y)) + 255) / 2;
                face.setPixel(x, y, qRgb(g, g, g));
            }
    return face;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrix-setup-buttons <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    // Stem letter -> the sets' piece order "prnbkq".
    const struct {
        const char* stem;
        int piece;  // -1: the empty square
    } stems[] = {{"BQ", 5}, {"BK", 4}, {"BB", 3}, {"BR", 1}, {"BN", 2}, {"BP", 0},    {"WQ", 5},
                 {"WK", 4}, {"WB", 3}, {"WR", 1}, {"WN", 2}, {"WP", 0}, {"EMPTY", -1}};
    for (const auto& s : stems) {
        QImage piece;
        if (s.piece >= 0)
            piece = ToImage(content::DrawPiece2D(kSizeMedium, kStyleStaunton, -1, s.piece,
                                                 s.stem[0] == 'B', false));
        for (char state : {'U', 'D', 'F', 'X'}) {
            const std::string path = folder + "/" + s.stem + state + ".png";
            if (!Face(s.piece >= 0 ? &piece : nullptr, state).save(QString::fromStdString(path))) {
                std::fprintf(stderr, "kestrix-setup-buttons: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
