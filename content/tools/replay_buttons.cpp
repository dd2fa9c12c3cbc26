// kestrix-replay-buttons <folder>: the 20 pictures of the replay dialog's buttons,
// "<name><state>.png" for PLAY, STOP, PAUSE, REVERSE and FORWARD in the states U (up),
// D (pressed), F (focused) and X (disabled). They go into the resource library at build time.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 36, kHeight = 28;

// Shapes use the painter's current pen and brush, so the caller sets both first. A name that
// matches none of the four tests is drawn as FORWARD.
void DrawSymbol(QPainter& p, const char* name, int shift) {
    const int cx = kWidth / 2 + shift, cy = kHeight / 2 + shift;
    // Both arguments are x positions: a tip to the right of the back points right, one to the left
    // points left.
    auto triangle = [&](int tip, int back) {
        p.drawPolygon(QPolygon({QPoint(back, cy - 7), QPoint(back, cy + 7), QPoint(tip, cy)}));
    };
    if (!std::strcmp(name, "PLAY")) {
        triangle(cx + 6, cx - 5);
    } else if (!std::strcmp(name, "STOP")) {
        p.drawRect(cx - 6, cy - 6, 12, 12);
    } else if (!std::strcmp(name, "PAUSE")) {
        p.drawRect(cx - 6, cy - 7, 4, 14);
        p.drawRect(cx + 2, cy - 7, 4, 14);
    } else if (!std::strcmp(name, "REVERSE")) {
        // The two triangles meet at cx and span cx - 9 to cx + 9, so the pair stays centred.
        triangle(cx - 9, cx);
        triangle(cx, cx + 9);
    } else {  // FORWARD
        triangle(cx + 9, cx);
        triangle(cx, cx - 9);
    }
}

QImage Face(const char* name, char state) {
    QImage face(kWidth, kHeight, QImage::Format_ARGB32);
    face.fill(state == 'D' ? QColor(0xA8, 0xB8, 0xC8) : QColor(0xD8, 0xE0, 0xE8));
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x68, 0x70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    const QColor ink = state == 'X' ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x20, 0x30, 0x60);
    // Without a pen the symbol is filled with no outline, which would otherwise thicken it.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    DrawSymbol(p, name, state == 'D' ? 1 : 0);
    if (state == 'F') {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x30, 0x60, 0xC0), 2));
        // The ring runs from 2 to 33 across and 2 to 25 down, so it sits evenly inside the grey
        // border.
        p.drawRect(2, 2, kWidth - 5, kHeight - 5);
    }
    p.end();
    return face;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrix-replay-buttons <folder>\n");
        return 2;
    }
    // Qt chooses its platform plugin when the application object is built, so this must come
    // first; it lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    for (const char* name : {"PLAY", "STOP", "PAUSE", "REVERSE", "FORWARD"})
        for (char state : {'U', 'D', 'F', 'X'}) {
            const std::string path = folder + "/" + name + state + ".png";
            // The ".png" suffix selects the format. The first failure ends the run and leaves the
            // pictures already written.
            if (!Face(name, state).save(QString::fromStdString(path))) {
                std::fprintf(stderr, "kestrix-replay-buttons: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
