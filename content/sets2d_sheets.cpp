// Contact sheets of the 2-D sets, read back from the stage through the program's own bitmap
// and archive readers and composed the way the board view composes (byte copies that skip
// each sprite's top-left index), so a sheet shows what the program will show.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

#include "content/sets2d.h"
#include "media/dib.h"

namespace content {

namespace {

// A null result stands for a failed load, and the half-built CDIB is freed on the way out. Callers
// have to test the pointer before using the picture.
std::unique_ptr<CDIB> LoadDib(const std::string& folder, const std::string& archive,
                              const std::string& member) {
    auto dib = std::make_unique<CDIB>();
    if (!dib->Load(folder.c_str(), archive.c_str(), member.c_str()))
        return nullptr;
    return dib;
}

// Copies both the colour table and the pixels, so the QImage stays valid after the CDIB is gone.
// Rows are copied one at a time because QImage pads its scan lines to its own stride, and asking
// for each row's address keeps the DIB's row layout out of the matter.
QImage ToImage(const CDIB& dib) {
    QImage img(dib.Width(), dib.Height(), QImage::Format_Indexed8);
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = dib.GetColorTable()[i];
        colours.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    img.setColorTable(colours);
    for (int y = 0; y < dib.Height(); ++y)
        std::memcpy(img.scanLine(y), dib.GetPixelAddress(0, y), std::size_t(dib.Width()));
    return img;
}

// Copies a sprite onto the board at (x, y), skipping its top-left index.
void Put(CDIB& sprite, CDIB& board, int x, int y) {
    // The skipped value is whatever index sits in the corner, so a sprite's artwork must not reach
    // its top-left pixel, or that index would drop out everywhere in the piece. Indices are copied
    // unchanged, and the result is shown in the board's colour table.
    sprite.CopyBits(&board, x, y, sprite.Width(), sprite.Height(), 0, 0,
                    *sprite.GetPixelAddress(0, 0));
}

// The opening position after 1. e4 on set (size, style, board): the moved pawn's squares
// marked, the king's knight raised. Null when a picture is missing.
std::unique_ptr<CDIB> Position(const Paths& paths, int size, int style, int board) {
    // The size, style and board numbers index the tables directly, so the caller must pass values
    // in range.
    const Size2D& s = kSizes2D[size];
    const std::string folder =
        paths.stage + "/disc1/sets2d/" + s.code + "/" + kPieceStyles2D[style].code + "/";
    const std::string set = SetName2D(size, style, board);
    auto dib = LoadDib(folder, set + ".bag", set + "c1.bmp");
    auto marker =
        LoadDib(paths.stage + "/disc1/", "tiles.bag", std::string("tile") + s.code + ".bmp");
    if (!dib || !marker)
        return nullptr;
    // Rows count from the top, so row 0 is Black's back rank and row 7 White's. Column 4, row 4 is
    // therefore e4, and its x is 4 * square + origin + xOffset.
    auto square = [&](int col, int row, int* x, int* y) {
        *x = s.square * col + s.origin + s.xOffset;
        *y = s.square * row + s.origin + s.yOffset;
    };
    // Rows 4 and 6 of column 4 are e4 and e2. The markers go down before the pieces, so the pawn
    // on e4 covers its marker instead of being covered by it.
    for (int col : {4}) {
        for (int row : {4, 6}) {
            int x, y;
            square(col, row, &x, &y);
            // The lambda has added the pieces' xOffset, which is taken off again here because
            // markers have a horizontal shift of their own. The vertical offset stays, less one
            // pixel.
            Put(*marker, *dib, x - s.xOffset + s.markerShift + 1, y - 1);
        }
    }
    const int back[8] = {1, 2, 3, 5, 4, 3, 2, 1};
    for (int col = 0; col < 8; ++col)
        for (int row : {0, 1, 6, 7}) {
            const bool black = row < 2;
            const int piece = row == 0 || row == 7 ? back[col] : 0;
            const bool raised = row == 7 && col == 6;
            // Picture 1 is a black piece at rest, 2 a white one at rest and 4 a white one raised.
            // Picture 3, the raised black piece, does not occur here because only the knight on g1
            // is lifted.
            const int n = black ? 1 : raised ? 4 : 2;
            auto sprite = LoadDib(folder, set + ".bag", PieceMember2D(set, piece, n));
            if (!sprite)
                return nullptr;
            int x, y;
            // The king's pawn is met in its home row 6 but drawn at row 4, which turns the
            // starting position into the one after 1. e4.
            square(col, row == 6 && col == 4 ? 4 : row, &x, &y);
            Put(*sprite, *dib, x, y);
        }
    return dib;
}

// QImage picks the format from the file name's suffix and does not create folders, so the target
// folder must exist beforehand.
bool Save(const QImage& sheet, const std::string& file, std::string* error) {
    if (sheet.save(QString::fromStdString(file)))
        return true;
    *error = "cannot write " + file;
    return false;
}

}  // namespace

// Stops at the first picture that can't be loaded or sheet that can't be written; sheets saved
// before that stay on disk. The error pointer is written without a test, so it must not be null.
bool MakeSet2DSheets(const Paths& paths, const std::string& folder, std::string* error) {
    const QFont label(QStringLiteral("DejaVu Sans"), 10);
    // One sheet per piece style: at each offered size the position on two boards, and all 24
    // pictures of the set (normal and raised, white and black) on the board's light square.
    for (int style = 0; style < int(kPieceStyles2D.size()); ++style) {
        // Turns the table of styles offered per size around, into the sizes that offer this style.
        // If there are none, the sheet holds just its title.
        std::vector<int> sizes;
        for (int size = 0; size < int(kSizes2D.size()); ++size)
            for (int st : OfferedStyles2D(size))
                if (st == style)
                    sizes.push_back(size);
        // The height must add up to the same steps by which y advances below. For instance, a
        // square of 40 and an origin of 10 take 20 + 320 + 30 for the boards and 2 * 48 + 10 for
        // the piece pictures, 476 in all.
        int height = 30;
        for (int size : sizes)
            height += 2 * kSizes2D[size].origin + 8 * kSizes2D[size].square + 30 +
                      2 * (kSizes2D[size].square + 8) + 10;
        QImage sheet(1000, height, QImage::Format_RGB32);
        sheet.fill(QColor(232, 232, 232));
        // Declared after the sheet, so on an early return the painter is destroyed before the
        // image it paints on.
        QPainter p(&sheet);
        p.setFont(label);
        p.drawText(10, 20,
                   QStringLiteral("2-D pieces \"%1\" (%2)")
                       .arg(kPieceStyles2D[style].name, kPieceStyles2D[style].code));
        int y = 30;
        for (int size : sizes) {
            const Size2D& s = kSizes2D[size];
            // The two designs lie seven apart modulo 14, so they always differ, and the start
            // shifts with size and style to vary the boards. Size 1 with style 2 gives boards 7
            // and 0.
            const int boards[2] = {(size * 5 + style) % 14, (size * 5 + style + 7) % 14};
            int x = 10;
            for (int board : boards) {
                auto pos = Position(paths, size, style, board);
                if (!pos) {
                    *error = "a picture of set " + SetName2D(size, style, board) + " is missing";
                    return false;
                }
                p.drawText(x, y + 14,
                           QStringLiteral("%1 %2, %3")
                               .arg(QString::fromStdString(SetName2D(size, style, board)), s.name,
                                    kBoards2D[board].name));
                p.drawImage(x, y + 20, ToImage(*pos));
                x += pos->Width() + 20;
            }
            // The 30 covers the 20 pixels of caption above the board and a gap of 10 below it.
            y += 2 * s.origin + 8 * s.square + 30;
            const int board = boards[0];
            const std::string set = SetName2D(size, style, board);
            const std::string dir =
                paths.stage + "/disc1/sets2d/" + s.code + "/" + kPieceStyles2D[style].code + "/";
            // Full alpha is forced because the sprite is in ARGB format, where a background with
            // zero alpha would vanish when drawn.
            const QRgb lightSquare = Palette2D(style, board)[kRampLight + 36] | 0xFF000000u;
            for (int n = 1; n <= 4; ++n) {
                for (int piece = 0; piece < 6; ++piece) {
                    auto sprite = LoadDib(dir, set + ".bag", PieceMember2D(set, piece, n));
                    if (!sprite) {
                        *error = "missing " + PieceMember2D(set, piece, n);
                        return false;
                    }
                    QImage img = ToImage(*sprite).convertToFormat(QImage::Format_ARGB32);
                    // Read once before the loop, since the first replacement overwrites this very
                    // pixel. Unlike Put, the comparison is by colour, so two indices of the same
                    // colour would both count as background.
                    const QRgb key = img.pixel(0, 0);
                    for (int yy = 0; yy < img.height(); ++yy)
                        for (int xx = 0; xx < img.width(); ++xx)
                            if (img.pixel(xx, yy) == key)
                                img.setPixel(xx, yy, lightSquare);
                    // Pictures 1 and 2 fill columns 0 to 5, and 3 and 4 fill columns 6 to 11, with
                    // odd numbers in the upper row. Picture 4 of piece 5 lands in column 11 of the
                    // lower row.
                    p.drawImage(10 + (piece + 6 * ((n - 1) / 2)) * (s.square + 8),
                                y + ((n - 1) % 2) * (s.square + 8), img);
                }
            }
            y += 2 * (s.square + 8) + 10;
        }
        p.end();
        if (!Save(sheet, folder + "/sets2d-" + kPieceStyles2D[style].code + ".png", error))
            return false;
    }

    // Every board at the medium size, labelled from White's side.
    {
        const int size = 2, edge = 2 * kSizes2D[size].origin + 8 * kSizes2D[size].square;
        // Seven columns by two rows give room for 14 boards; each row adds 20 pixels of caption
        // and a gap of 10.
        QImage sheet(7 * (edge + 10) + 10, 2 * (edge + 30) + 10, QImage::Format_RGB32);
        sheet.fill(QColor(232, 232, 232));
        QPainter p(&sheet);
        p.setFont(label);
        for (int board = 0; board < int(kBoards2D.size()); ++board) {
            const int style = 2;
            const std::string set = SetName2D(size, style, board);
            // The folder is spelled out while the set name comes from size and style, so a change
            // to either constant needs a matching change here.
            auto dib = LoadDib(paths.stage + "/disc1/sets2d/37/OS/", set + ".bag", set + "c1.bmp");
            if (!dib) {
                *error = "missing board " + set;
                return false;
            }
            // Board 9, for example, goes to column 2 of the second row.
            const int x = 10 + (board % 7) * (edge + 10), y = 10 + (board / 7) * (edge + 30);
            p.drawText(x, y + 12,
                       QStringLiteral("%1 (%2)").arg(kBoards2D[board].name, kBoards2D[board].code));
            p.drawImage(x, y + 20, ToImage(*dib));
        }
        p.end();
        if (!Save(sheet, folder + "/boards2d.png", error))
            return false;
    }

    // "tiles.bag", "gfx.bag" and the sheet's preview pictures.
    {
        QImage sheet(1320, 1010, QImage::Format_RGB32);
        sheet.fill(QColor(232, 232, 232));
        QPainter p(&sheet);
        p.setFont(label);
        p.drawText(10, 20,
                   QStringLiteral("tiles.bag, gfx.bag (null.bmp, jazzman.bmp), "
                                  "browse/2dstatmi.bag"));
        int x = 10;
        for (const auto& s : kSizes2D) {
            auto dib = LoadDib(paths.stage + "/disc1/", "tiles.bag",
                               std::string("tile") + s.code + ".bmp");
            if (!dib) {
                *error = std::string("missing tile") + s.code;
                return false;
            }
            p.drawImage(x, 30, ToImage(*dib));
            x += dib->Width() + 10;
        }
        auto null = LoadDib(paths.stage + "/disc1/", "gfx.bag", "null.bmp");
        auto jazz = LoadDib(paths.stage + "/disc1/", "gfx.bag", "jazzman.bmp");
        if (!null || !jazz) {
            *error = "missing a picture of gfx.bag";
            return false;
        }
        p.drawImage(x + 10, 30, ToImage(*null));
        p.drawImage(10, 90, ToImage(*jazz));
        for (int board = 0; board < 4; ++board) {
            auto dib = LoadDib(paths.stage + "/disc1/browse/", "2dstatmi.bag",
                               std::string(kBoards2D[board].code) + "29c1.bmp");
            if (!dib) {
                *error = "missing a preview picture";
                return false;
            }
            // The first four boards form a two by two block to the right of the large picture;
            // board 3 is drawn at (950, 380).
            p.drawImage(660 + (board % 2) * 290, 90 + (board / 2) * 290, ToImage(*dib));
        }
        p.end();
        if (!Save(sheet, folder + "/gfx2d.png", error))
            return false;
    }
    return true;
}

}  // namespace content
